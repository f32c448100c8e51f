/*
 * Runs Qt's own, non-native file dialogs for the file chooser. RunDialog builds each dialog from a
 * table of FileFilter entries: it lists their descriptions, gives the dialog's file model the
 * selected entry's patterns directly, optionally opens on a given file and its type, and returns
 * the chosen file together with the entry that was selected. The public methods pass their tables:
 * the static picture and bitmap tables, or one the caller provides. SaveMosaic alone uses the
 * returned entry, to complete the name.
 */
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QStringList>

#include "FileChooser.h"
#include "MosaicFileTypes.h"

namespace pixadra {
namespace {

// The entries' descriptions in table order, the names the dialog lists.
QStringList Descriptions(const std::vector<FileFilter>& filters) {
    QStringList list;
    for (const auto& f : filters) list << QString::fromStdString(f.description);
    return list;
}

// Qt reads the patterns of an entry from its description and splits them at blanks only, so
// "(*.jpg;*.bmp)" would match nothing; the dialog's model gets the patterns from our table.
void ApplyPatterns(QFileDialog& dialog, const std::vector<FileFilter>& filters, const QString& selected) {
    // The patterns go to the file model the dialog holds as a child; when it has none, nothing is
    // changed.
    auto* model = dialog.findChild<QFileSystemModel*>();
    if (!model) return;
    // Descriptions are compared exactly, trailing blank included; the loop does not stop at the
    // first match, so with two equal descriptions the later entry's patterns would win.
    for (const auto& f : filters) {
        if (QString::fromStdString(f.description) != selected) continue;
        QStringList patterns;
        for (const auto& p : f.patterns) patterns << QString::fromStdString(p);
        model->setNameFilters(patterns);
    }
}

// The chosen file, and the entry of `filters` that was selected when it was chosen.
struct DialogChoice {
    std::string file;
    // Points into the filters vector passed in, so it stays valid only as long as that vector
    // lives; the two tables here are static.
    const FileFilter* type = nullptr;
};

// The entry whose patterns match the name ("*.tif" for "Urlaub.TIF"), or null.
const FileFilter* TypeOfName(const std::vector<FileFilter>& filters, const QString& name) {
    // The first matching entry in table order wins: with PictureFilters, "Urlaub.TIF" matches the
    // "Alle" entry before the TIFF one.
    for (const auto& f : filters) {
        for (const auto& p : f.patterns) {
            if (QDir::match(QString::fromStdString(p), name)) return &f;
        }
    }
    return nullptr;
}

// `current`, when given, is the file the dialog opens on: its folder, its name and its type.
std::optional<DialogChoice> RunDialog(QWidget* parent, QFileDialog::AcceptMode mode,
                                      const std::vector<FileFilter>* filters, const std::string& initialDir,
                                      const std::string& current = {}) {
    QFileDialog dialog(parent);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    // Overwrite questions are left to the callers, such as the tile export, which asks about the
    // final ".bmp" name.
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    dialog.setAcceptMode(mode);
    dialog.setFileMode(QFileDialog::AnyFile);  // neither dialog requires the file to exist
    // With no folder given, the dialog opens on its default one.
    if (!initialDir.empty()) dialog.setDirectory(QString::fromStdString(initialDir));
    if (filters) {
        dialog.setNameFilters(Descriptions(*filters));
        // The first entry's patterns apply from the start; the connection applies each entry the
        // user picks later, and the lambda only runs while exec() keeps the dialog alive.
        ApplyPatterns(dialog, *filters, dialog.selectedNameFilter());
        QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog,
                         [&dialog, filters](const QString& f) { ApplyPatterns(dialog, *filters, f); });
    }
    if (!current.empty()) {
        const QString file = QString::fromStdString(current);
        if (filters) {
            // The type is chosen from the file's name and its patterns applied at once, so the
            // file shows when the dialog opens; a name matching no entry keeps the default entry.
            if (const FileFilter* type = TypeOfName(*filters, QFileInfo(file).fileName())) {
                const QString description = QString::fromStdString(type->description);
                dialog.selectNameFilter(description);
                ApplyPatterns(dialog, *filters, description);
            }
        }
        dialog.selectFile(file);
    }
    // Cancelling, or accepting with no file, gives no answer.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
    // Only the first selected file is used, as UTF-8.
    DialogChoice choice{dialog.selectedFiles().first().toStdString()};
    if (filters) {
        for (const auto& f : *filters) {
            // The entry is found again by its description; type stays null when none matches.
            if (QString::fromStdString(f.description) == dialog.selectedNameFilter()) choice.type = &f;
        }
    }
    return choice;
}

// For callers that need only the file name: the selected entry is dropped.
std::optional<std::string> RunFileDialog(QWidget* parent, QFileDialog::AcceptMode mode,
                                         const std::vector<FileFilter>* filters,
                                         const std::string& initialDir) {
    const auto choice = RunDialog(parent, mode, filters, initialDir);
    if (!choice) return std::nullopt;
    return choice->file;
}

}  // namespace

const std::vector<FileFilter>& PictureFilters() {
    // Built once on the first call; the first entry lists every pattern of the entries after it.
    static const std::vector<FileFilter> filters = {
        {"Alle (*.jpg;*.jpeg;*.bmp;*.gif;*.png;*.hpi;*.webp;*.tif;*.tiff;*.heic;*.heif;*.avif)",
         {"*.jpg", "*.jpeg", "*.bmp", "*.gif", "*.png", "*.hpi", "*.webp", "*.tif", "*.tiff", "*.heic",
          "*.heif", "*.avif"}},
        {"JPEG-Grafikdatei (*.jpg)", {"*.jpg"}},
        {"JPEG-Grafikdatei (*.jpeg)", {"*.jpeg"}},
        {"Bitmaps (*.bmp)", {"*.bmp"}},
        {"GIF-Grafikdatei (*.gif)", {"*.gif"}},
        {"PNG-Grafikdatei (*.png)", {"*.png"}},
        {"HPI-Grafikdatei (*.hpi) ", {"*.hpi"}},
        {"WebP-Grafikdatei (*.webp)", {"*.webp"}},
        {"TIFF-Grafikdatei (*.tif;*.tiff)", {"*.tif", "*.tiff"}},
        {"HEIF-Grafikdatei (*.heic;*.heif;*.avif)", {"*.heic", "*.heif", "*.avif"}},
    };
    return filters;
}

const std::vector<FileFilter>& BitmapFilters() {
    static const std::vector<FileFilter> filters = {{"Bitmaps (*.bmp)", {"*.bmp"}}};
    return filters;
}

std::optional<std::string> QtFileChooser::OpenPicture(const std::string& initialDir) {
    return RunFileDialog(parent_, QFileDialog::AcceptOpen, &PictureFilters(), initialDir);
}

std::optional<std::string> QtFileChooser::SaveMosaic(const std::string& initialDir,
                                                     const std::vector<FileFilter>& types,
                                                     const std::string& current) {
    // The file page asks before an existing mosaic is replaced, by the name the render writes
    // (the typed name with its extension), which the dialog's own question would not know.
    const auto choice = RunDialog(parent_, QFileDialog::AcceptSave, &types, initialDir, current);
    if (!choice) return std::nullopt;
    // With a known entry the name gets that entry's mosaic extension through WithMosaicExtension;
    // otherwise it is returned as typed.
    return choice->type ? WithMosaicExtension(choice->file, *choice->type) : choice->file;
}

std::optional<std::string> QtFileChooser::ChooseFolder(const std::string& prompt) {
    const QString folder =
        QFileDialog::getExistingDirectory(parent_, QString::fromStdString(prompt), QString(),
                                          QFileDialog::ShowDirsOnly | QFileDialog::DontUseNativeDialog);
    // An empty answer means the dialog was cancelled.
    if (folder.isEmpty()) return std::nullopt;
    return folder.toStdString();
}

std::optional<std::string> QtFileChooser::OpenMovie(const std::string& initialDir,
                                                    const std::vector<FileFilter>& types) {
    return RunFileDialog(parent_, QFileDialog::AcceptOpen, &types, initialDir);
}

std::optional<std::string> QtFileChooser::SaveTileBitmap() {
    // No start folder is given, so the dialog opens on its default one; the caller adds ".bmp"
    // when it is missing.
    return RunFileDialog(parent_, QFileDialog::AcceptSave, &BitmapFilters(), std::string());
}

}  // namespace pixadra
