#pragma once
// The settings the wizard keeps between runs: one table of name, type, the control it
// belongs to and the condition for writing it, read and written by one piece of code over
// QSettings (INI format, user scope: ~/.config/Pixadra/Pixadra.ini).
#include <QString>
#include <QVariant>
#include <functional>
#include <string>
#include <vector>

namespace pixadra {

class BlendPage;
class DBAddPage;
class DBWelcomePage;
class FilePage;
class OptionsPage;
class RenderMoviePage;
struct WizardServices;
struct WizardState;

enum class SettingType { String, Integer, Boolean };

struct SettingEntry {
    const char* name;
    SettingType type;
    std::function<QVariant()> value;             // what a save writes
    std::function<bool()> writeIf;               // null: always written
    std::function<void(const QVariant&)> apply;  // what a load does with the value read
    bool readOnlyWhenPresent = false;            // a missing value is skipped, not a failure
    bool missingReadsEmpty = false;              // a missing string reads as empty
};

// A stored value as its type: integers and Booleans must be whole numbers (any non-zero
// number is true); false when it does not parse.
bool ParseSetting(SettingType type, const QVariant& stored, QVariant& parsed);

// "/a/b/x.jpg" -> "/a/b"; the root keeps its "/".
std::string FolderWithoutSlash(const std::string& fileName);

// The wizard's settings: the table of its values in the order they are written, and the reading
// and writing of it ("SaveToRegistry", "LoadFromRegistry").
class WizardSettings {
  public:
    // The pages whose controls hold the values.
    struct Pages {
        DBWelcomePage& dbWelcome;
        DBAddPage& dbAdd;
        RenderMoviePage& movie;
        FilePage& file;
        OptionsPage& options;
        BlendPage& blend;
    };
    WizardSettings(Pages pages, WizardState& state, const WizardServices& services);

    // Writes every value whose condition holds; throws FileError when the file cannot be written.
    void Save();
    // Reads the values back into the controls once at start-up, the first start storing them
    // first; a value that is missing or not of its type ends the reading silently. Settles the
    // database folder.
    void Load();

  private:
    std::vector<SettingEntry> Table();
    void SettleDataBaseFolder(const std::string& storedFolder);

    Pages pages_;
    WizardState& state_;
    const WizardServices& services_;
};

}  // namespace pixadra
