#pragma once
// The wizard window: twelve pages on the right (each a page class of its own in pages/, with its
// .ui where it has controls), the shared preview on the left, "Zurück" and "Weiter" below. The window owns
// the session, the user's choices and the page switch; each page does its own work. Every handler runs on the
// user-interface thread; long work runs inside a handler between SetBusy(true) and SetBusy(false) and
// processes window events as it goes.
#include <QWidget>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "GaugeOutputs.h"
#include "WizardServices.h"
#include "WizardState.h"
#include "engine/session/Session.h"
#include "imaging/TileShape.h"
#include "pages/PageId.h"
#include "pages/Wizard.h"

namespace Ui {
class TPixadra_Main;
}

namespace pixadra {

class WizardPage;
class WizardSettings;

class TPixadra_Main : public QWidget, public Wizard {
    Q_OBJECT

  public:
    explicit TPixadra_Main(WizardServices services = {}, QWidget* parent = nullptr);
    ~TPixadra_Main() override;

    // Pages. Hides every page and shows this one with its header; no page prepares itself.
    void ActivateLayer(PageId page);
    // The same by the panel's name, compared without regard to case (an unknown name shows none).
    void ActivateLayer(const QString& name);
    bool LayerActive(const QString& name) const;  // case-insensitive
    std::optional<PageId> CurrentPage() const { return current_; }
    QString CurrentLayer() const;
    void SetBusy(bool busy) override;
    bool Busy() const { return busyDepth_ > 0; }

    // Start-up and captions.
    void FormShow();
    void SetLanguage();
    void SetLanguageFrom(const std::string& languageFile);

    // Settings.
    void SaveToRegistry() override;
    void LoadFromRegistry();

    // Database lists of the database page and of the database choice.
    void RefreshDataBaseLists() override;
    void DatabaseChoiceChanged(bool adopted) override;
    void FollowAddingTarget() override;
    void AdoptDatabase(const std::string& name) override;

    // The wizard's state, for tests.
    const std::string& InputPath() const { return state_.inputPath; }
    const std::string& OutputPath() const { return state_.outputPath; }
    int32_t InputWidth() const { return state_.inputWidth; }
    int32_t InputHeight() const { return state_.inputHeight; }
    const std::string& DataBaseFolder() const { return state_.databaseFolder; }
    const Bitmap* PreviewBitmap() const { return state_.previewBitmap.get(); }
    const std::string& OpenDirMovie() const { return state_.movieDialog.initialFolder; }
    bool ResourcesReleased() const override { return released_; }

    // What the pages ask of the window (Wizard).
    Session& EngineSession() override { return session_; }
    WizardState& State() override { return state_; }
    const WizardServices& Services() const override { return services_; }
    PreviewView& Preview() override;
    QLabel& SizeFigure() override;
    QPushButton& NextButton() override;
    QPushButton& BackButton() override;
    QPushButton& CancelButton() override;
    Progress Gauge() override { return gauge_.Outputs(); }
    void ShowNote(const QString& note) override;
    bool IsCurrent(PageId page) const override { return current_ == page; }
    void ShowPage(PageId page) override;
    void PressNext() override { Btn_NextClick(); }
    // Runs one handler: counts it as running work, and shows an error that reaches it in the
    // error box instead of letting it into Qt's event loop.
    void RunHandler(const std::function<void()>& body) override;
    void CloseWindow() override { close(); }

    // The tile shape and a refresh of the options page after a change of one of its fields, by
    // the names of the window's layout (Handlers.cpp).
    TileShape FormatType() const;
    void Spin_TileCountChange(QObject* sender);

  public slots:
    void Btn_NextClick();
    void Btn_PrevClick();
    void Btn_CancelClick();

  protected:
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

  private:
    friend class HandlerScope;

    void AttachPages();
    void ConnectFrame();
    void ApplyFontsAndArtwork();
    WizardPage& Page(PageId page) const;
    void ShowErrorBox(const QString& message);
    void ClearNote();
    void FocusFirstControl(QWidget& page);
    void OpenLink(const QUrl& url);
    void ReleaseResources();

    // The session first: the presenter and every page's work refer to it.
    Session session_;
    WizardState state_;
    std::unique_ptr<Ui::TPixadra_Main> ui_;
    WizardServices services_;
    std::unique_ptr<FileChooser> ownChooser_;
    std::unique_ptr<DialogPresenter> ownPresenter_;
    std::unique_ptr<WizardSettings> settings_;
    GaugeOutputs gauge_;

    std::optional<PageId> current_;  // none before the first page shows
    int busyDepth_ = 0;
    QWidget* busyLayer_ = nullptr;
    int handlerDepth_ = 0;
    bool releasePending_ = false;
    bool released_ = false;
    bool shown_ = false;
};

}  // namespace pixadra
