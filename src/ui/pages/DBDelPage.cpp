/*
 * Edits one database: Enter loads its tiles into session().tiles and lists one line per tile.
 * Deleting a tile only resets its pointer in that list, so row numbers keep matching tile indexes
 * and a null entry marks the tile as deleted. Focusing a row decodes that tile from the database
 * file for the preview and the fact labels. Next writes the index back with SaveDataBaseIndex.
 * Back asks before dropping deletions that are counted in unsavedDeletions_. Deleting the whole
 * database returns to the database page.
 */
#include "pages/DBDelPage.h"

#include <QFontMetrics>
#include <QKeyEvent>
#include <utility>

#include "Artwork.h"
#include "FileChooser.h"
#include "PathShortening.h"
#include "PreviewView.h"
#include "engine/database/IndexLoading.h"
#include "engine/database/Maintenance.h"
#include "engine/database/TileDecoding.h"
#include "engine/session/LoadedTiles.h"
#include "engine/session/Session.h"
#include "imaging/BmpWriter.h"
#include "imaging/Resampling.h"
#include "pages/PageOrder.h"
#include "pages/TileLineDelegate.h"
#include "support/Dialogs.h"
#include "support/FileSystem.h"
#include "support/Language.h"
#include "support/PathNames.h"
#include "support/Text.h"
#include "ui_DBDelPage.h"

namespace pixadra {
namespace {

// A value as wide as its label allows: a path gives way folder by folder, then the name loses
// its middle; a description loses its end. Either way "…" shows that something is missing.
QString FitIntoLabel(const QLabel& label, const QString& value, bool path) {
    const QFontMetrics metrics = label.fontMetrics();
    const int width = label.width();
    // A path is first shortened folder by folder, and elidedText still trims it if the result is
    // too wide.
    const QString shortened = path ? ShortenPath(value, metrics, width) : value;
    return metrics.elidedText(shortened, path ? Qt::ElideMiddle : Qt::ElideRight, width);
}

QString DeletedMark(const Messages& messages) {
    return "*" + QString::fromStdString(GetLanguageWord(messages, "Const", "Deleted")) + "*";
}

// A line of the list: the tile's number, as wide as the last index (0..9 with one digit, 00..10
// with two), and its source or, once deleted, the mark that says so; the delegate shows the
// two in columns.
void SetTileLine(QListWidgetItem& item, std::size_t index, std::size_t digits, const QString& source) {
    std::string number = std::to_string(index);
    // Pads with leading zeros: digits 2 and index 5 give "05". std::min keeps the padding from
    // going negative when the number is already wider.
    number.insert(0, digits - std::min(digits, number.size()), '0');
    const QString shownNumber = QString::fromStdString(number);
    item.setText(shownNumber + "   -   " + source);
    // The text joins both parts, while the roles hold them apart for the delegate's columns.
    item.setData(TileLineDelegate::kNumberRole, shownNumber);
    item.setData(TileLineDelegate::kSourceRole, source);
}

std::size_t NumberDigits(std::size_t count) {
    // Example: 11 tiles give last index 10, so 2 digits. The count > 0 test matters because count
    // - 1 on an empty list would wrap the size_t.
    return count > 0 ? std::to_string(count - 1).size() : 1;
}

// The tile of the focused line, or null when there is none or it is deleted.
const TDataBaseTile* FocusedTile(const LoadedTileList& tiles, const QListWidget* list) {
    const int row = list->currentRow();
    // currentRow is -1 when no row is current; the size check also covers a list longer than the
    // tiles.
    if (row < 0 || static_cast<std::size_t>(row) >= tiles.size()) return nullptr;
    // A deleted tile is a null pointer, so get() gives the null the caller tests for.
    return tiles[static_cast<std::size_t>(row)].get();
}

}  // namespace

DBDelPage::DBDelPage(QWidget* parent) : WizardPage(parent), ui_(std::make_unique<Ui::DBDelPage>()) {
    ui_->setupUi(this);
    ui_->Btn_DBDel_Del->setIcon(artwork::ButtonGlyph(artwork::Glyph::Delete));
    ui_->Btn_DBDel_SavePicture->setIcon(artwork::ButtonGlyph(artwork::Glyph::Export));
    ui_->Btn_DBDel_DelDatabase->setIcon(artwork::ButtonGlyph(artwork::Glyph::DeleteDatabase));
    connect(ui_->ListBox_DataBase, &QListWidget::currentRowChanged, this, [this] { ShowFocusedTile(); });
    // Clicking the row that is already current changes no row, so itemClicked shows it again.
    connect(ui_->ListBox_DataBase, &QListWidget::itemClicked, this, [this] { ShowFocusedTile(); });
    connect(ui_->Btn_DBDel_Del, &QPushButton::clicked, this, [this] { DeleteSelectedTiles(); });
    connect(ui_->Btn_DBDel_SavePicture, &QPushButton::clicked, this, [this] { ExportFocusedTile(); });
    connect(ui_->Btn_DBDel_DelDatabase, &QPushButton::clicked, this, [this] { DeleteWholeDataBase(); });
    // The Delete key deletes the selected tiles.
    ui_->ListBox_DataBase->installEventFilter(this);
    // Parented to the list, so the list owns the delegate.
    ui_->ListBox_DataBase->setItemDelegate(new TileLineDelegate(ui_->ListBox_DataBase));
}

DBDelPage::~DBDelPage() = default;

void DBDelPage::Enter() {
    BusyScope busy(wizard());
    // Reloads from disk on every entry, so deletions dropped by Back do not come back.
    LoadDataBase(session(), EditedDataBasePath(), {}, wizard().Gauge());
    LoadDataBaseToListBox();
    const QString name = QString::fromStdString(wizard().State().database.edited);
    ui_->Label_Database->setText(name);
    ui_->Label_Database->setToolTip(name);
    ShowTileFacts(QString(), QString(), QString());
    // The count restarts with the freshly loaded tiles.
    unsavedDeletions_ = 0;
}

std::optional<PageId> DBDelPage::Next() {
    {
        BusyScope busy(wizard());
        // The braces end the busy state before the preview is cleared and the page changes.
        SaveDataBaseIndex(session(), EditedDataBasePath(), wizard().Gauge());
    }
    unsavedDeletions_ = 0;
    wizard().Preview().Clear();
    return PageId::File;
}

std::optional<PageId> DBDelPage::Back() {
    // Deletions are saved only by "Weiter": leaving without them is asked first, keeping them
    // (and the page) the answer that Enter gives.
    if (unsavedDeletions_ > 0 &&
        AskBeforeDestroying(messages(), MessageText("DropTileDeletions",
                                                    {std::to_string(unsavedDeletions_)})) != ModalResult::Yes)
        return std::nullopt;
    unsavedDeletions_ = 0;
    wizard().Preview().Clear();
    // Reached after a Yes, or when nothing was deleted.
    return PageBefore(PageId::DBDel, wizard().State());
}

std::string DBDelPage::EditedDataBasePath() const {
    // The database folder is kept with a trailing slash, so the name is appended directly.
    return wizard().State().databaseFolder + wizard().State().database.edited;
}

void DBDelPage::LoadDataBaseToListBox() {
    const Progress progress = wizard().Gauge();
    progress.Begin(GetLanguageWord(messages(), "GaugeMessages", "PrepareListbox"));
    QListWidget* list = ui_->ListBox_DataBase;
    // Repainting stays off while the list is refilled one item at a time.
    list->setUpdatesEnabled(false);
    list->clear();
    const LoadedTileList& tiles = session().tiles;
    const std::size_t count = tiles.size();
    const std::size_t digits = NumberDigits(count);
    const QString deleted = DeletedMark(messages());
    for (std::size_t i = 0; i < count; ++i) {
        auto* item = new QListWidgetItem;
        SetTileLine(*item, i, digits,
                    tiles[i] ? QString::fromStdString(ToDisplayUtf8(tiles[i]->Source)) : deleted);
        list->addItem(item);
        // Percent of lines done: the 3rd of 12 gives 25. When count is 0 the loop does not run, so
        // there is no division by zero.
        progress.Update(static_cast<int>((i + 1) * 100 / count));
    }
    list->setUpdatesEnabled(true);
    progress.End();
}

void DBDelPage::ShowTileFacts(const QString& resolution, const QString& fileName, const QString& source) {
    const std::pair<QLabel*, QLabel*> rows[] = {{ui_->Label_Resolution_Front, ui_->Label_Resolution},
                                                {ui_->Label_FileName_Front, ui_->Label_FileName},
                                                {ui_->Label_SourceName_Front, ui_->Label_SourceName}};
    const QString values[] = {resolution, fileName, source};
    for (int i = 0; i < 3; ++i) {
        // Only the file-name row is shortened as a path; resolution and source are cut at their
        // end.
        rows[i].second->setText(
            FitIntoLabel(*rows[i].second, values[i], rows[i].second == ui_->Label_FileName));
        rows[i].first->setToolTip(values[i]);
        rows[i].second->setToolTip(values[i]);
    }
}

void DBDelPage::ShowFocusedTile() {
    wizard().RunHandler([this] {
        PreviewView& preview = wizard().Preview();
        const TDataBaseTile* tile = FocusedTile(session().tiles, ui_->ListBox_DataBase);
        if (!tile) {
            // No tile (or a deleted one): nothing of another tile stays shown.
            preview.Clear();
            ShowTileFacts(QString(), QString(), QString());
            return;
        }
        // Each focus decodes the tile again from the file at its DataOffset and DataSize.
        const Bitmap picture =
            DecodeTile(EditedDataBasePath(), tile->DataOffset, tile->DataSize, session().pictureCeiling);
        ShowTileFacts(QStringLiteral("%1x%2").arg(picture.Width()).arg(picture.Height()),
                      QString::fromStdString(ToDisplayUtf8(tile->FileName)),
                      QString::fromStdString(ToDisplayUtf8(tile->Source)));
        Bitmap fitted;
        if (FitIntoBox(picture, fitted, preview.Width(), preview.Height())) preview.Show(fitted);
    });
}

void DBDelPage::DeleteSelectedTiles() {
    wizard().RunHandler([this] {
        QListWidget* list = ui_->ListBox_DataBase;
        list->setUpdatesEnabled(false);
        LoadedTileList& tiles = session().tiles;
        // Limited to the shorter of the list and the tiles, so neither is indexed past its end.
        const int rows = std::min<int>(list->count(), static_cast<int>(tiles.size()));
        // Same width as in LoadDataBaseToListBox, so rewritten lines keep their numbering.
        const std::size_t digits = NumberDigits(tiles.size());
        for (int i = 0; i < rows; ++i) {
            // Tiles already deleted are skipped, so unsavedDeletions_ counts each tile once.
            if (!tiles[static_cast<std::size_t>(i)] || !list->item(i)->isSelected()) continue;
            // reset keeps the slot, so later rows still match their tile indexes.
            tiles[static_cast<std::size_t>(i)].reset();
            SetTileLine(*list->item(i), static_cast<std::size_t>(i), digits, DeletedMark(messages()));
            ++unsavedDeletions_;
        }
        list->setUpdatesEnabled(true);
        // The facts and the preview shown may be those of a tile that is gone now.
        ShowFocusedTile();
    });
}

void DBDelPage::ExportFocusedTile() {
    wizard().RunHandler([this] {
        const TDataBaseTile* tile = FocusedTile(session().tiles, ui_->ListBox_DataBase);
        // Nothing happens for no row or a deleted tile.
        if (!tile) return;
        const Bitmap picture =
            DecodeTile(EditedDataBasePath(), tile->DataOffset, tile->DataSize, session().pictureCeiling);
        const auto chosen = wizard().Services().files->SaveTileBitmap();
        if (!chosen) return;
        std::string name = *chosen;
        // Example: "tile" becomes "tile.bmp", while "tile.bmp" is kept as it is.
        if (UpperExtension(name) != ".BMP") name += ".bmp";
        // Asks only when the file exists; any answer but Yes keeps the file.
        if (FileExists(name) && AskBeforeDestroying(messages(), MessageText("ConfirmFileOverwrite",
                                                                            {name})) != ModalResult::Yes) {
            return;
        }
        SaveBitmapAsBmp(picture, name);
    });
}

void DBDelPage::DeleteWholeDataBase() {
    wizard().RunHandler([this] {
        // When DeleteDataBase returns false, the page stays as it is.
        if (!DeleteDataBase(messages(), EditedDataBasePath(), true)) return;
        wizard().Preview().Clear();
        // The database page lists the folder as it now is.
        wizard().ShowPage(PageId::DBWelcome);
    });
}

bool DBDelPage::eventFilter(QObject* watched, QEvent* event) {
    if (watched == ui_->ListBox_DataBase && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Delete) {
        DeleteSelectedTiles();
        return true;
    }
    return WizardPage::eventFilter(watched, event);
}

}  // namespace pixadra
