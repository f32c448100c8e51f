#pragma once
// Cross-fading the finished mosaic with the original picture: a share chosen on a slider, a
// preview, and "Weiter" saves the result over the mosaic.
#include <memory>

#include "pages/WizardPage.h"

class QSlider;

namespace Ui {
class BlendPage;
}

namespace pixadra {

struct CrossFadeFailure;
struct CrossFadeRequest;

class BlendPage : public WizardPage {
    Q_OBJECT

  public:
    explicit BlendPage(QWidget* parent = nullptr);
    ~BlendPage() override;

    // The preview shows the cross-fade for the share the slider shows.
    void Enter() override;
    // Saves the cross-fade over the mosaic (at 0 % the mosaic stays untouched); the last page
    // follows, also when it failed. A stop ("Abbrechen") leaves the mosaic and the page as they
    // were.
    std::optional<PageId> Next() override;
    std::optional<PageId> Back() override;

    // The cross-fade in the preview (Btn_Blend_Preview).
    void ShowPreview();
    // The original picture's share beside the slider, in percent (TrackBar_BlendFactor).
    void ShowBlendFactor();
    // The slider and the preview button follow the window's busy state.
    void SetControlsEnabled(bool enabled);

    // The slider whose position the settings keep.
    QSlider& FactorSlider() const;

  private:
    // The cross-fade of the last render's mosaic, picture and values; "Abbrechen" stops it.
    CrossFadeRequest LastRender() const;
    // The cross-fade fitted into the preview, or the message why it failed (false); busy
    // meanwhile, and "Abbrechen" stops it (Cancelled).
    bool PreviewCrossFade();

    std::unique_ptr<Ui::BlendPage> ui_;
    int previewShare_ = 0;  // the share the preview shows the mosaic with
};

}  // namespace pixadra
