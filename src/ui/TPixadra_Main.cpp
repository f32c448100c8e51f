#include "TPixadra_Main.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLocale>
#include <QMessageBox>
#include <QScreen>
#include <QStandardPaths>
#include <QTimer>
#include <QUrl>
#include <cstdlib>

#include "ApplicationSetup.h"
#include "Artwork.h"
#include "FileChooser.h"
#include "FocusRing.h"
#include "HandlerScope.h"
#include "MessageBoxPresenter.h"
#include "PreviewView.h"
#include "Settings.h"
#include "support/Errors.h"
#include "support/Language.h"
#include "support/SystemInfo.h"
#include "support/Version.h"
#include "ui_TPixadra_Main.h"

namespace pixadra {

TPixadra_Main::TPixadra_Main(WizardServices services, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint),
      ui_(std::make_unique<Ui::TPixadra_Main>()),
      services_(std::move(services)) {
    setFont(WindowFont(11, false));
    ui_->setupUi(this);
    setFixedSize(721, 613);
    if (!services_.files) {
        ownChooser_ = std::make_unique<QtFileChooser>(this);
        services_.files = ownChooser_.get();
    }
    if (!services_.documentsFolder) {
        services_.documentsFolder = [] {
            return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation).toStdString();
        };
    }
    if (!services_.availableMemory) services_.availableMemory = [] { return AvailableMemory(); };
    if (!services_.openUrl) services_.openUrl = [](const QUrl& url) { QDesktopServices::openUrl(url); };
    if (!services_.showError) {
        services_.showError = [this](const QString& message) {
            QMessageBox::critical(this, QString::fromStdString(session_.messages.applicationTitle), message);
        };
    }
    gauge_.Bind(ui_->Gauge_Main, ui_->Label_Gauge);
    ui_->Btn_Cancel->hide();
    for (const PageName& name : kPageNames) Page(name.page).hide();
    ApplyFontsAndArtwork();
    AttachPages();
    ConnectFrame();
    settings_ = std::make_unique<WizardSettings>(
        WizardSettings::Pages{*ui_->Layer_DBWelcome, *ui_->Layer_DBAdd, *ui_->Layer_RenderMovie,
                              *ui_->Layer_File, *ui_->Layer_Options, *ui_->Layer_Blend},
        state_, services_);

    // Creation: the databases start in the program's own folder; the language file is read
    // (main has stopped the program already when it is missing); the engine's dialogs are
    // message boxes over this window; the preview bitmap exists.
    state_.databaseFolder = ExecutableFolder();
    LoadLanguageFile(session_.messages);
    session_.messages.decimalSeparator = QLocale().decimalPoint().toStdString();
    if (!services_.dialogs) {
        ownPresenter_ = std::make_unique<MessageBoxPresenter>(session_.messages, this);
        services_.dialogs = ownPresenter_.get();
    }
    session_.messages.presenter = services_.dialogs;
    state_.previewBitmap = std::make_unique<Bitmap>();
}

TPixadra_Main::~TPixadra_Main() = default;

// Every page works in this window; the pages that keep choices in the state start doing so.
void TPixadra_Main::AttachPages() {
    auto& p = *ui_;
    p.Layer_Blank->Attach(*this);
    p.Layer_Welcome->Attach(*this);
    p.Layer_DBWelcome->Attach(*this);
    p.Layer_ChooseSource->Attach(*this);
    p.Layer_DBAdd->Attach(*this);
    p.Layer_RenderMovie->Attach(*this);
    p.Layer_DBDel->Attach(*this);
    p.Layer_File->Attach(*this);
    p.Layer_ChooseDataBase->Attach(*this);
    p.Layer_Options->Attach(*this);
    p.Layer_Blend->Attach(*this);
    p.Layer_Done->Attach(*this);
}

void TPixadra_Main::ConnectFrame() {
    connect(ui_->Btn_Next, &QPushButton::clicked, this, [this] { Btn_NextClick(); });
    connect(ui_->Btn_Prev, &QPushButton::clicked, this, [this] { Btn_PrevClick(); });
    connect(ui_->Btn_Cancel, &QPushButton::clicked, this, [this] { Btn_CancelClick(); });
    connect(ui_->Image_Email, &QToolButton::clicked, this,
            [this] { OpenLink(QUrl(QStringLiteral("mailto:?subject=Pixadra%20" PIXADRA_VERSION))); });
    connect(ui_->Image_WWW, &QToolButton::clicked, this,
            [this] { OpenLink(QUrl(QStringLiteral("https://pixadra.org/"))); });
}

void TPixadra_Main::ApplyFontsAndArtwork() {
    ui_->Label_ProgramName->setFont(WindowFont(21, true));
    ui_->Label_Header->setFont(WindowFont(16, true));

    // The pages draw their own pictures and glyphs; these belong to the frame.
    using namespace artwork;
    ui_->Image_Background->setPixmap(Decoration(ui_->Image_Background->size()));
    ui_->Image_Banner->setPixmap(Banner(ui_->Image_Banner->size()));
    ui_->Image_Banner->setScaledContents(true);
    ui_->Image_Email->setIcon(MailIcon(37));
    ui_->Image_Email->setIconSize(QSize(33, 33));
    ui_->Image_WWW->setIcon(WebIcon(37));
    ui_->Image_WWW->setIconSize(QSize(33, 33));
    // The link icons sit on the banner: hovering lights them softly instead of painting the
    // raised button's opaque panel over the picture.
    // The keyboard's focus rings them in white, as the style's own focus frame would be lost on
    // the picture.
    for (QWidget* link : {ui_->Image_Email, ui_->Image_WWW}) {
        link->setFocusPolicy(Qt::TabFocus);
        link->setStyleSheet(
            QStringLiteral("QToolButton { border: none; background: transparent; }"
                           "QToolButton:hover { background: rgba(255, 255, 255, 60);"
                           " border-radius: 18px; }"
                           "QToolButton:focus { border: 2px solid white; border-radius: 18px; }"
                           "QToolButton:pressed { background: rgba(255, 255, 255, 100); }"));
    }
    // Enter anywhere on a page presses it (see keyPressEvent); the style draws it as the default,
    // and a ring inside shows when the keyboard's focus is on it.
    ui_->Btn_Next->setDefault(true);
    ShowFocusRing(*ui_->Btn_Next);
    // An idle gauge is a groove, not a white box that could pass for an empty text field.
    ui_->Gauge_Main->setStyleSheet(
        QStringLiteral("QProgressBar { border: 1px solid #9aa9b5; border-radius: 4px; background: #dde4e9; }"
                       "QProgressBar::chunk { background: #2a8ea6; border-radius: 3px; }"));

    // White text on the banner, dark blue for the program's name where the banner fades out.
    QPalette versionPalette = ui_->Label_Version->palette();
    versionPalette.setColor(QPalette::WindowText, Qt::white);
    ui_->Label_Version->setPalette(versionPalette);
    QPalette namePalette = ui_->Label_ProgramName->palette();
    namePalette.setColor(QPalette::WindowText, QColor(0x1c, 0x3d, 0x5a));
    ui_->Label_ProgramName->setPalette(namePalette);
    ui_->Label_Header->setPalette(namePalette);

    const std::pair<QAbstractButton*, Glyph> glyphs[] = {
        {ui_->Btn_Next, Glyph::Next},
        {ui_->Btn_Prev, Glyph::Prev},
        {ui_->Btn_Cancel, Glyph::Cancel},
    };
    for (const auto& [button, glyph] : glyphs) button->setIcon(ButtonGlyph(glyph));
}

WizardPage& TPixadra_Main::Page(PageId page) const {
    // The panels are named after PageId's table; a missing one is a .ui file out of step with it.
    auto* found = findChild<WizardPage*>(QString::fromLatin1(LayerName(page)));
    if (found == nullptr) std::abort();
    return *found;
}

void TPixadra_Main::ActivateLayer(PageId page) {
    for (const PageName& name : kPageNames) Page(name.page).hide();
    Page(page).show();
    current_ = page;
    ui_->Label_Header->setText(
        QString::fromStdString(GetLanguageWord(session_.messages, "Headers", LayerName(page))));
}

void TPixadra_Main::ActivateLayer(const QString& name) {
    if (const std::optional<PageId> page = PageNamed(name.toStdString())) return ActivateLayer(*page);
    for (const PageName& known : kPageNames) Page(known.page).hide();
    current_.reset();
    ui_->Label_Header->setText(
        QString::fromStdString(GetLanguageWord(session_.messages, "Headers", name.toStdString())));
}

bool TPixadra_Main::LayerActive(const QString& name) const {
    return current_ && PageNamed(name.toStdString()) == current_;
}

QString TPixadra_Main::CurrentLayer() const {
    return current_ ? QString::fromLatin1(LayerName(*current_)) : QString();
}

void TPixadra_Main::SetBusy(bool busy) {
    // Nested busy sections count: only the outermost one gives the window back, so a
    // finished inner step cannot let a second click in while the outer work still runs.
    if (busy) {
        if (busyDepth_++ == 0) {
            busyLayer_ = current_ ? &Page(*current_) : nullptr;
            ui_->Btn_Next->setEnabled(false);
            ui_->Btn_Prev->setEnabled(false);
            ui_->Layer_Blend->SetControlsEnabled(false);
            if (busyLayer_) busyLayer_->setEnabled(false);
        }
    } else {
        if (busyDepth_ == 0 || --busyDepth_ > 0) return;
        ui_->Btn_Next->setEnabled(true);
        ui_->Btn_Prev->setEnabled(true);
        ui_->Layer_Blend->SetControlsEnabled(true);
        if (busyLayer_) busyLayer_->setEnabled(true);
        busyLayer_ = nullptr;
    }
    QCoreApplication::processEvents();
}

PreviewView& TPixadra_Main::Preview() {
    return *ui_->Image_Preview;
}

QLabel& TPixadra_Main::SizeFigure() {
    return *ui_->Label_PictureSize;
}

QPushButton& TPixadra_Main::NextButton() {
    return *ui_->Btn_Next;
}

QPushButton& TPixadra_Main::BackButton() {
    return *ui_->Btn_Prev;
}

QPushButton& TPixadra_Main::CancelButton() {
    return *ui_->Btn_Cancel;
}

void TPixadra_Main::ShowNote(const QString& note) {
    QLabel* label = ui_->Label_Gauge;
    label->setText(label->fontMetrics().elidedText(note, Qt::ElideRight, label->width()));
    label->setToolTip(note);
}

void TPixadra_Main::ClearNote() {
    ui_->Label_Gauge->clear();
    ui_->Label_Gauge->setToolTip(QString());
}

void TPixadra_Main::SaveToRegistry() {
    settings_->Save();
}

void TPixadra_Main::LoadFromRegistry() {
    settings_->Load();
}

void TPixadra_Main::Btn_CancelClick() {
    session_.cancel = true;
}

void TPixadra_Main::RunHandler(const std::function<void()>& body) {
    HandlerScope scope(*this);
    try {
        body();
    } catch (const Cancelled&) {
        // Stopped as the user asked: nothing to report; the page it ran on stays.
        session_.cancel = false;
    } catch (const std::exception& error) {
        ShowErrorBox(QString::fromStdString(error.what()));
    }
}

void TPixadra_Main::ShowErrorBox(const QString& message) {
    if (services_.showError) services_.showError(message);
}

void TPixadra_Main::OpenLink(const QUrl& url) {
    if (services_.openUrl) services_.openUrl(url);
}

void TPixadra_Main::keyPressEvent(QKeyEvent* event) {
    // Keys that no control took: Enter is "Weiter" (the default button), Escape "Abbrechen"
    // while work that it stops runs.
    QPushButton* target = nullptr;
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) target = ui_->Btn_Next;
    if (event->key() == Qt::Key_Escape) target = ui_->Btn_Cancel;
    if (target && target->isVisible() && target->isEnabled()) {
        target->click();
        return;
    }
    // Escape without long work: the page's own (the movie page stops its movie).
    if (event->key() == Qt::Key_Escape && current_ && Page(*current_).EscapePressed()) return;
    QWidget::keyPressEvent(event);
}

void TPixadra_Main::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (shown_) return;
    shown_ = true;
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        move(screen->availableGeometry().center() - rect().center());
    }
    // After the window is on the screen, so the start-up's questions have it as their parent.
    QTimer::singleShot(0, this, [this] { FormShow(); });
}

void TPixadra_Main::closeEvent(QCloseEvent* event) {
    // Closing never is refused; the adding loop stops before its next picture. What running
    // work still uses is released only once that work has returned.
    session_.cancel = true;
    event->accept();
    if (handlerDepth_ > 0) {
        releasePending_ = true;
    } else {
        ReleaseResources();
    }
}

void TPixadra_Main::ReleaseResources() {
    releasePending_ = false;
    if (released_) return;
    released_ = true;
    FreeLanguageFile(session_.messages);
    state_.previewBitmap.reset();
}

}  // namespace pixadra
