/*
 * Keeps the wizard's choices between runs by pairing each stored name with closures that read or
 * set a page control or a dialog's folder. Table rebuilds this list on every call, and Save and
 * Load both walk it in the same order over one INI store in the user's scope. Save writes each
 * entry whose condition holds and reports a failed write as FileError. Load parses each stored
 * value by its type and applies it, stopping at the first missing or malformed one. Applying the
 * database folder also decides where databases live, falling back to the program's folder or the
 * documents folder.
 */
#include "Settings.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QSettings>
#include <QSlider>
#include <QSpinBox>

#include "WizardServices.h"
#include "WizardState.h"
#include "engine/database/Maintenance.h"
#include "pages/BlendPage.h"
#include "pages/DBAddPage.h"
#include "pages/DBWelcomePage.h"
#include "pages/FilePage.h"
#include "pages/OptionsPage.h"
#include "pages/RenderMoviePage.h"
#include "support/Errors.h"
#include "support/FileSystem.h"
#include "support/PathNames.h"
#include "support/SystemInfo.h"
#include "support/Version.h"

namespace pixadra {
namespace {

// Each call opens the same INI store in the user's scope; Save and Load each open their own.
QSettings OpenSettings() {
    return QSettings(QSettings::IniFormat, QSettings::UserScope, "Pixadra", "Pixadra");
}

QString Q(const std::string& text) {
    return QString::fromStdString(text);
}

// Why a load stopped early: the values before it stay applied.
struct StopLoading {};

}  // namespace

// Strings take any value QVariant can turn into text. Integers and Booleans go through text,
// trimmed, so a stored " 12" gives 12; for a Boolean "2" gives true and "0" false; "yes" or "1.5"
// fails.
bool ParseSetting(SettingType type, const QVariant& stored, QVariant& parsed) {
    if (type == SettingType::String) {
        if (!stored.canConvert<QString>()) return false;
        parsed = stored.toString();
        return true;
    }
    bool ok = false;
    const int number = stored.toString().trimmed().toInt(&ok);
    if (!ok) return false;
    parsed = type == SettingType::Boolean ? QVariant(number != 0) : QVariant(number);
    return true;
}

// The size check leaves a lone "/" as it is, so a picture in the root still yields a folder; at
// most one trailing slash is removed.
std::string FolderWithoutSlash(const std::string& fileName) {
    std::string folder = FolderOf(fileName);
    if (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    return folder;
}

WizardSettings::WizardSettings(Pages pages, WizardState& state, const WizardServices& services)
    : pages_(pages), state_(state), services_(services) {}

// Built afresh on each call; the closures hold pointers to the pages' controls and the state's
// dialogs, so the entries are valid only while those live. Because a load stops at the first bad
// value, an entry's position decides whether an earlier failure leaves it unread.
std::vector<SettingEntry> WizardSettings::Table() {
    // Each helper returns a getter and a setter for one control; QSpinBox::setValue clamps to the
    // box's range, so an out-of-range stored number lands on the nearest bound.
    const auto integer = [](QSpinBox& field) {
        return std::pair{[spin = &field] { return QVariant(spin->value()); },
                         [spin = &field](const QVariant& v) { spin->setValue(v.toInt()); }};
    };
    // Booleans are stored as 1 or 0, which ParseSetting reads back as whole numbers.
    const auto boolean = [](QCheckBox& field) {
        return std::pair{[box = &field] { return QVariant(box->isChecked() ? 1 : 0); },
                         [box = &field](const QVariant& v) { box->setChecked(v.toBool()); }};
    };
    const auto slider = [](QSlider& field) {
        return std::pair{[bar = &field] { return QVariant(bar->value()); },
                         [bar = &field](const QVariant& v) { bar->setValue(v.toInt()); }};
    };
    const auto line = [](QLineEdit& field) {
        return std::pair{[edit = &field] { return QVariant(edit->text()); },
                         [edit = &field](const QVariant& v) { edit->setText(v.toString()); }};
    };
    // The folder of the name a dialog took last, and the dialog's initial folder from it.
    const auto folder = [](DialogFolder& dialog) {
        // The getter stores the folder of the last chosen file, while the setter only fills the
        // initial folder, so a load presets where the dialog opens without marking a file as
        // chosen.
        return std::pair{
            [last = &dialog.lastChosen] { return QVariant(Q(FolderWithoutSlash(*last))); },
            [initial = &dialog.initialFolder](const QVariant& v) { *initial = v.toString().toStdString(); }};
    };
    const auto [tileCountGet, tileCountSet] = integer(pages_.options.TileCountField());
    const auto [tileResGet, tileResSet] = integer(pages_.options.TileWidthField());
    const auto [maxCountGet, maxCountSet] = integer(pages_.options.MaxCountField());
    const auto [searchDirGet, searchDirSet] = line(pages_.dbAdd.SearchFolderField());
    const auto [recursiveGet, recursiveSet] = boolean(pages_.dbAdd.RecursiveBox());
    const auto [syncGet, syncSet] = boolean(pages_.dbAdd.SyncBox());
    const auto [previewGet, previewSet] = boolean(pages_.dbAdd.PreviewBox());
    const auto [blendGet, blendSet] = slider(pages_.blend.FactorSlider());
    const auto [tableGet, tableSet] = boolean(pages_.file.SourcesTableBox());
    const auto [openDirGet, openDirSet] = folder(state_.pictureDialog);
    const auto [saveDirGet, saveDirSet] = folder(state_.mosaicDialog);
    const auto [movieDirGet, movieDirSet] = folder(state_.movieDialog);
    // Only the setter is taken: the stored resolution comes from ChosenResolution rather than from
    // the slider's value.
    const auto resolutionSet = slider(pages_.dbAdd.ResolutionSlider()).second;
    const auto [movieTimeGet, movieTimeSet] = integer(pages_.movie.IntervalField());
    const auto [dpiGet, dpiSet] = integer(pages_.options.DpiField());
    const auto [storeDpiGet, storeDpiSet] = boolean(pages_.options.StoreDpiBox());
    const auto [minDistanceGet, minDistanceSet] = integer(pages_.options.MinDistanceField());
    const auto [correctionGet, correctionSet] = integer(pages_.options.ColorCorrectionField());
    const auto [bestGet, bestSet] = boolean(pages_.options.BestAssignmentBox());
    const auto [everyTileGet, everyTileSet] = boolean(pages_.options.EveryTileOnceBox());
    const auto [detailGet, detailSet] = boolean(pages_.options.DetailMatchingBox());
    const auto [quickAddGet, quickAddSet] = boolean(pages_.dbAdd.QuickDecodeBox());
    const auto [quickRenderGet, quickRenderSet] = boolean(pages_.options.QuickDecodeBox());

    // Version is written from the build's version string but never applied; Load only asks whether
    // it exists to recognise a first start. A true sixth field lets an entry be absent; a true
    // seventh field reads an absent string as empty.
    return {
        {"Version", SettingType::String, [] { return QVariant(QStringLiteral(PIXADRA_VERSION)); }, nullptr,
         [](const QVariant&) {}},
        {"TileCount", SettingType::Integer, tileCountGet, nullptr, tileCountSet},
        {"TileResolution", SettingType::Integer, tileResGet, nullptr,
         [this, set = tileResSet](const QVariant& v) {
             set(v);
             pages_.options.Refresh(nullptr);  // brings width and height to the current shape
         }},
        {"TileMaxCount", SettingType::Integer, maxCountGet, nullptr, maxCountSet},
        {"DatabaseSearchDir", SettingType::String, searchDirGet, nullptr, searchDirSet, false, true},
        {"RekursiveSearch", SettingType::Boolean, recursiveGet, nullptr, recursiveSet},
        {"DatabaseSync", SettingType::Boolean, syncGet, nullptr, syncSet},
        {"DatabasePreview", SettingType::Boolean, previewGet, nullptr, previewSet},
        {"BlendFactor", SettingType::Integer, blendGet, nullptr, blendSet},
        {"CreateSourcesTable", SettingType::Boolean, tableGet, nullptr, tableSet},
        {"OpenDir", SettingType::String, openDirGet,
         [this] { return FileExists(state_.pictureDialog.lastChosen); }, openDirSet, true},
        {"SaveDir", SettingType::String, saveDirGet,
         [this] { return !state_.mosaicDialog.lastChosen.empty(); }, saveDirSet, true},
        {"OpenDir_Movie", SettingType::String, movieDirGet,
         [this] { return FileExists(state_.movieDialog.lastChosen); }, movieDirSet, true},
        {"DatabaseResolution", SettingType::Integer,
         [this] { return QVariant(pages_.dbAdd.ChosenResolution()); }, nullptr,
         [this, set = resolutionSet](const QVariant& v) {
             set(v);
             // Set first, so ShowResolution works from the slider position just loaded.
             pages_.dbAdd.ShowResolution();
         }},
        {"RenderMovie_Time", SettingType::Integer, movieTimeGet, nullptr, movieTimeSet},
        {"DBDir", SettingType::String,
         [this] { return QVariant(pages_.dbWelcome.DataBaseFolderField().text()); },
         [this] {
             // DBDir is written only when the field is non-empty and names an existing folder.
             const std::string text = pages_.dbWelcome.DataBaseFolderField().text().toStdString();
             return !text.empty() && FolderExists(text);
         },
         [this](const QVariant& v) { SettleDataBaseFolder(v.toString().toStdString()); }, false, true},
        // Newer values: settings written before them lack them, which keeps the controls' defaults
        // without ending the reading.
        {"PrintDpi", SettingType::Integer, dpiGet, nullptr, dpiSet, true},
        {"PrintDpiInFile", SettingType::Boolean, storeDpiGet, nullptr, storeDpiSet, true},
        {"MinTileDistance", SettingType::Integer, minDistanceGet, nullptr, minDistanceSet, true},
        {"ColorCorrection", SettingType::Integer, correctionGet, nullptr, correctionSet, true},
        {"BestAssignment", SettingType::Boolean, bestGet, nullptr, bestSet, true},
        {"EveryTileOnce", SettingType::Boolean, everyTileGet, nullptr, everyTileSet, true},
        {"DetailMatching", SettingType::Boolean, detailGet, nullptr, detailSet, true},
        {"DatabaseQuickDecode", SettingType::Boolean, quickAddGet, nullptr, quickAddSet, true},
        {"RenderQuickDecode", SettingType::Boolean, quickRenderGet, nullptr, quickRenderSet, true},
    };
}

// The status check follows sync, which pushes the values to the file and updates the status, so a
// write failure is seen before returning.
void WizardSettings::Save() {
    QSettings settings = OpenSettings();
    for (const SettingEntry& entry : Table()) {
        if (entry.writeIf && !entry.writeIf()) continue;  // a skipped value keeps what was stored
        settings.setValue(entry.name, entry.value());
    }
    settings.sync();
    if (settings.status() != QSettings::NoError) {
        throw FileError("The settings could not be written to \"" + settings.fileName().toStdString() + "\"");
    }
}

void WizardSettings::Load() {
    QSettings settings = OpenSettings();
    // Any value that is missing or not of its type ends the loading silently; what was read
    // before it stays applied and the "Weiter" at the end of the start-up stores everything.
    // The first start's save is guarded too: settings that cannot be written must not keep the
    // start-up from captioning the window and offering to delete old databases.
    try {
        // First start: with no Version key, the controls' current values are written first, so the
        // loop below reads those same values back. A FileError from this write lands in the
        // std::exception handler and ends the load before any entry is read.
        if (!settings.contains("Version")) Save();
        for (const SettingEntry& entry : Table()) {
            const bool present = settings.contains(entry.name);
            // Optional entries that were never stored keep the control's own value.
            if (!present && entry.readOnlyWhenPresent) continue;
            QVariant parsed;
            if (!present) {
                // Only DatabaseSearchDir and DBDir read a missing value as empty; an empty DBDir
                // sends SettleDataBaseFolder to its fallbacks.
                if (!entry.missingReadsEmpty) throw StopLoading{};
                parsed = QString();
            } else if (!ParseSetting(entry.type, settings.value(entry.name), parsed)) {
                throw StopLoading{};
            }
            // apply may throw too: DBDir's setter throws StopLoading when no folder can be
            // settled, which leaves every entry after it, PrintDpi onward, unread.
            entry.apply(parsed);
        }
    } catch (const StopLoading&) {
    } catch (const std::exception&) {
    }
}

// Chooses, in order: the stored folder if it exists; the program's folder when it already holds
// databases; otherwise "Pixadra" in the documents folder, created if needed. For instance, no
// stored folder, no databases beside the program and documents at "/docs" give "/docs/Pixadra",
// kept with a trailing slash. Its StopLoading is caught by Load, which reaches it through the
// DBDir entry.
void WizardSettings::SettleDataBaseFolder(const std::string& storedFolder) {
    std::string folder = storedFolder;
    if (folder.empty() || !FolderExists(folder)) {
        if (ProgramFolderHasDataBases()) {
            folder = ExecutableFolder();
        } else {
            const std::string documents =
                services_.documentsFolder ? services_.documentsFolder() : std::string();
            // Without a documents folder, or when "Pixadra" cannot be made in it, the databases
            // stay in the program's folder rather than in whatever the working folder is.
            if (documents.empty()) throw StopLoading{};
            folder = WithTrailingSlash(documents) + "Pixadra";
            if (!FolderExists(folder) && !CreateFolders(folder)) throw StopLoading{};
        }
    }
    // Reached only once a folder is settled; a StopLoading above leaves the state's earlier folder
    // and the page untouched.
    state_.databaseFolder = WithTrailingSlash(folder);
    pages_.dbWelcome.ShowDataBaseFolder(state_.databaseFolder);
}

}  // namespace pixadra
