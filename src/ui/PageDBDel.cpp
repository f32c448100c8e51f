// The edit page: a database's tiles one line each, a tile's details and preview, exporting
// and deleting tiles, and deleting the whole database. Deleted tiles leave the index only
// when "Weiter" rewrites it.
#include <QCoreApplication>
#include <QLabel>
#include <QListWidget>

#include "FileChooser.h"
#include "PreviewView.h"
#include "TPixadra_Main.h"
#include "WindowScopes.h"
#include "WizardControls.h"
#include "engine/DatabaseFiles.h"
#include "engine/LoadedTiles.h"
#include "engine/Maintenance.h"
#include "imaging/BmpWriter.h"
#include "imaging/PictureLoader.h"
#include "imaging/Resampling.h"
#include "support/Dialogs.h"
#include "support/FileSystem.h"
#include "support/Language.h"
#include "support/Text.h"

namespace pixadra {
namespace {

// Both the listing and the delete button write this line, so every deleted tile looks the same:
// the language word between stars.
QString DeletedLine(const Messages& messages) {
    return "*" + QString::fromStdString(GetLanguageWord(messages, "Const", "Deleted")) + "*";
}

// The tile of the focused line, or null when there is none or it is deleted.
const TDataBaseTile* FocusedTile(const LoadedTileList& tiles, const QListWidget* list) {
    // currentRow() is -1 without a current line; a row beyond the tile list also gives null, and a
    // deleted tile's slot was reset, so get() gives null for it too.
    const int row = list->currentRow();
    if (row < 0 || static_cast<std::size_t>(row) >= tiles.size()) return nullptr;
    return tiles[static_cast<std::size_t>(row)].get();
}

}  // namespace

// The folder string and the chosen name are joined with nothing between them, as
// TargetDataBasePath does for the adding page.
std::string TPixadra_Main::EditedDataBasePath() const {
    return databaseFolder_ + ui_->Combo_Existing_Del->currentText().toStdString();
}

void TPixadra_Main::LoadDataBaseToListBox() {
    const Progress progress = gauge_.Outputs();
    progress.Begin(GetLanguageWord(session_.messages, "GaugeMessages", "PrepareListbox"));
    QListWidget* list = ui_->ListBox_DataBase;
    // Updates stay off while the list is cleared and refilled, so it repaints once at the end.
    list->setUpdatesEnabled(false);
    list->clear();
    const auto& tiles = session_.tiles;
    const std::size_t count = tiles.size();
    // Line numbers are as wide as the last index: 0..9 with one digit, 00..10 with two.
    const std::size_t digits = count > 0 ? std::to_string(count - 1).size() : 1;
    // All lines are built first and added in one addItems call.
    QStringList lines;
    lines.reserve(static_cast<qsizetype>(count));
    for (std::size_t i = 0; i < count; ++i) {
        // A null slot is a deleted tile; it still gets its line, so row i of the list always stays
        // tile i.
        if (tiles[i]) {
            std::string number = std::to_string(i);
            // Zero-padding to the common width: with 120 tiles, digits is 3 and tile 7 becomes
            // "007".
            number.insert(0, digits - number.size(), '0');
            lines << QString::fromStdString(number + "   -   " + ToDisplayUtf8(tiles[i]->Source));
        } else {
            lines << DeletedLine(session_.messages);
        }
        // count is at least 1 inside the loop; with 4 tiles the gauge shows 25, 50, 75 and 100.
        progress.Update(static_cast<int>((i + 1) * 100 / count));
    }
    list->addItems(lines);
    list->setUpdatesEnabled(true);
    progress.End();
}

// Reads the tile's JPEG from the database file at its stored offset and size, decodes it, then
// shows its pixel size, file name and source; the preview changes only when FitIntoBox succeeds.
void TPixadra_Main::ListBox_DataBaseClick() {
    RunHandler([this] {
        const TDataBaseTile* tile = FocusedTile(session_.tiles, ui_->ListBox_DataBase);
        if (!tile) {
            // No tile, or a deleted one, leaves the preview empty.
            ui_->Image_Preview->Clear();
            return;
        }
        const std::string path = EditedDataBasePath();
        const auto jpeg = ReadTileJpeg(path, tile->DataOffset, tile->DataSize);
        const Bitmap picture =
            DecodeJpeg(jpeg.data(), jpeg.size(), "a tile of the database \"" + path + "\"");
        ui_->Layer_DBDel->ShowTileFacts(QStringLiteral("%1x%2").arg(picture.Width()).arg(picture.Height()),
                                        QString::fromStdString(ToDisplayUtf8(tile->FileName)),
                                        QString::fromStdString(ToDisplayUtf8(tile->Source)));
        Bitmap fitted;
        if (FitIntoBox(picture, fitted, ui_->Image_Preview->Width(), ui_->Image_Preview->Height())) {
            ui_->Image_Preview->Show(fitted);
        }
    });
}

// Only marks tiles: each selected, not yet deleted row has its slot reset and its text replaced,
// and the file stays unchanged until "Weiter" rewrites the index.
void TPixadra_Main::Btn_DBDel_DelClick() {
    RunHandler([this] {
        ui_->Image_Preview->Clear();
        QListWidget* list = ui_->ListBox_DataBase;
        list->setUpdatesEnabled(false);
        auto& tiles = session_.tiles;
        // Walks only the rows that both the list and the tile list have.
        const int rows = std::min<int>(list->count(), static_cast<int>(tiles.size()));
        for (int i = 0; i < rows; ++i) {
            if (!tiles[static_cast<std::size_t>(i)] || !list->item(i)->isSelected()) continue;
            tiles[static_cast<std::size_t>(i)].reset();
            list->item(i)->setText(DeletedLine(session_.messages));
        }
        list->setUpdatesEnabled(true);
    });
}

void TPixadra_Main::Btn_DBDel_SavePictureClick() {
    RunHandler([this] {
        const TDataBaseTile* tile = FocusedTile(session_.tiles, ui_->ListBox_DataBase);
        if (!tile) return;
        const std::string path = EditedDataBasePath();
        const auto jpeg = ReadTileJpeg(path, tile->DataOffset, tile->DataSize);
        // The tile is decoded before the dialog opens, so a tile that fails to decode never asks
        // for a name.
        const Bitmap picture =
            DecodeJpeg(jpeg.data(), jpeg.size(), "a tile of the database \"" + path + "\"");
        auto chosen = services_.files->SaveTileBitmap();
        if (!chosen) return;
        std::string name = *chosen;
        // UpperExtension ignores case: "kachel" becomes "kachel.bmp", while "kachel.Bmp" stays as
        // typed.
        if (UpperExtension(name) != ".BMP") name += ".bmp";
        // The dialog does not ask about overwriting, so the question comes here, with the final
        // name; any answer but Yes cancels.
        if (FileExists(name)) {
            const ModalResult answer =
                ShowLanguageDialog(session_.messages, MessageText("ConfirmFileOverwrite", {name}),
                                   DialogKind::Confirmation, DialogButtons::YesNo);
            if (answer != ModalResult::Yes) return;
        }
        SaveBitmapAsBmp(picture, name);
    });
}

void TPixadra_Main::Btn_DBDel_DelDatabaseClick() {
    RunHandler([this] {
        // When DeleteDataBase returns false, nothing on the page changes.
        if (!DeleteDataBase(session_.messages, EditedDataBasePath(), true)) return;
        ui_->Image_Preview->Clear();
        // The lists are read again so the deleted name no longer appears in any of them.
        RefreshDataBaseLists();
        ActivateLayer("Layer_DBWelcome");
    });
}

}  // namespace pixadra
