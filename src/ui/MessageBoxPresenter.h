#pragma once
// The engine's dialogs as modal message boxes: the title, text and icon of the request, its
// buttons in order with their captions, Enter and Escape as the request says, and closing
// by the title bar giving the request's close result.
#include "support/Dialogs.h"

class QWidget;

namespace pixadra {

class MessageBoxPresenter : public DialogPresenter {
  public:
    // Boxes without a title of their own take the messages' application title.
    explicit MessageBoxPresenter(const Messages& messages, QWidget* parent = nullptr)
        : messages_(messages), parent_(parent) {}
    ModalResult Present(const DialogRequest& request) override;
    void PresentPlain(const std::string& text) override;

  private:
    const Messages& messages_;
    QWidget* parent_;
};

}  // namespace pixadra
