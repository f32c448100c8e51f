#pragma once
// The databases that the wizard's lists offer: the valid ones of a folder, in the sorted order of
// its catalogue. A list entry shows the name with the number of tiles, "Urlaub (96 Kacheln)"; the
// name itself travels in the entry's data under kDataBaseNameRole, where the code reads it.
#include <QList>
#include <QString>
#include <QStringList>
#include <string>

namespace pixadra {

struct Messages;

inline constexpr int kDataBaseNameRole = 0x0100;  // Qt::UserRole

struct DataBaseEntry {
    QString name;     // the database's name, as its files are called
    QString display;  // the name and its tiles, as the lists show it
};

QStringList ValidDataBaseNames(const std::string& folder);
QList<DataBaseEntry> DataBaseEntries(const std::string& folder, const Messages& messages);

}  // namespace pixadra
