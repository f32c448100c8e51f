#include "WizardSteps.h"

#include "engine/database/IndexFormat.h"
#include "support/FileSystem.h"

namespace pixadra::uitest {

int64_t IndexRecords(const std::string& databasePath) {
    const int64_t size = FileSize(databasePath + ".idx");
    return size < 0 ? -1 : (size - kIndexHeaderSize) / kIndexRecordSize;
}

namespace {

QString DialogKindName(DialogKind kind) {
    switch (kind) {
        case DialogKind::Warning:
            return "warning";
        case DialogKind::Error:
            return "error";
        case DialogKind::Information:
            return "information";
        case DialogKind::Confirmation:
            return "confirmation";
        case DialogKind::Custom:
            break;
    }
    return QString::number(static_cast<int>(kind));
}

QString ButtonName(ModalResult result) {
    switch (result) {
        case ModalResult::Yes:
            return "Yes";
        case ModalResult::No:
            return "No";
        case ModalResult::Ok:
            return "OK";
        case ModalResult::Cancel:
            return "Cancel";
        case ModalResult::None:
            break;
    }
    return QString::number(static_cast<int>(result));
}

}  // namespace

// The last message as "key | kind | buttons", e.g. "NoOpenPicture | information | OK"; a text
// that was not made from a word of section "Messages" stands in for the key.
QString LastMessage(const testing::ScriptedDialogs& dialogs) {
    if (dialogs.requests.empty()) return QString();
    const DialogRequest& request = dialogs.requests.back();
    const QString key =
        QString::fromStdString(request.source.section == "Messages" ? request.source.key : request.text);
    QStringList buttons;
    for (const DialogChoice& choice : request.buttons) buttons << ButtonName(choice.result);
    return key + " | " + DialogKindName(request.kind) + " | " + buttons.join(", ");
}

// A folder of small generated pictures.
std::string PictureFolder(const Sandbox& sandbox, int count) {
    const std::string folder = sandbox.root.File("holiday");
    CreateFolders(folder);
    for (int i = 0; i < count; ++i) {
        WritePicture(folder + "/picture" + std::to_string(i) + ".bmp", 160 + 8 * i, 120, i);
    }
    return folder;
}

// The window on the database page, adding to a new database from a folder.
void AddFromFolder(Harness& h, const std::string& name, const std::string& folder) {
    h.c.CheckBox_DBWelcome_SearchDataBase->click();
    ClosePopups();
    if (!h.c.Radio_DBWelcome_New->isChecked()) h.c.Radio_DBWelcome_New->click();
    h.c.Edit_NewDB->setText(QString::fromStdString(name));
    h.c.Btn_Next->click();  // to the source page
    h.c.Btn_Next->click();  // a folder: to the adding page
    h.c.Edit_DBSearchDir->setText(QString::fromStdString(folder));
    h.c.TrackBar_DBResolution->setValue(100);
    h.c.Btn_Next->click();
}

void ReachOptions(Harness& h, const Sandbox& sandbox, int tiles, const std::string& output) {
    h.c.Btn_Next->click();
    AddFromFolder(h, "Urlaub", PictureFolder(sandbox, tiles));
    const std::string input = sandbox.root.File("photo.bmp");
    WritePicture(input, 400, 300, 2);
    h.chooser.pictures.push_back(input);
    h.chooser.mosaics.push_back(output);
    h.c.Btn_File_Open->click();
    h.c.Btn_File_Save->click();
    h.c.Btn_Next->click();
    h.c.ListBox_DB->item(0)->setCheckState(Qt::Checked);
    h.c.Btn_Next->click();
}

}  // namespace pixadra::uitest
