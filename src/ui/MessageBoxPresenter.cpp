#include "MessageBoxPresenter.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCloseEvent>
#include <QDialogButtonBox>
#include <QKeyEvent>
#include <QMap>
#include <QMessageBox>
#include <QProxyStyle>
#include <QPushButton>
#include <QStyleFactory>

namespace pixadra {
namespace {

QMessageBox::Icon IconOf(DialogKind kind) {
    switch (kind) {
        case DialogKind::Warning:
            return QMessageBox::Warning;
        case DialogKind::Error:
            return QMessageBox::Critical;
        case DialogKind::Information:
            return QMessageBox::Information;
        case DialogKind::Confirmation:
            return QMessageBox::Question;
        case DialogKind::Custom:
            break;
    }
    return QMessageBox::NoIcon;
}

// Lays the buttons of a box out in the order they were added. The platform's layout would
// move buttons of one role about (GNOME and Xfce put the first one last: "Nein | Ja").
class ButtonsInOrderStyle : public QProxyStyle {
  public:
    using QProxyStyle::QProxyStyle;
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returnData) const override {
        if (hint == SH_DialogButtonLayout) return QDialogButtonBox::WinLayout;
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};

void KeepButtonsInOrder(QMessageBox& box) {
    auto* buttons = box.findChild<QDialogButtonBox*>();
    if (!buttons) return;
    // Only the button box gets the style (a widget's style does not pass to its children), so
    // the buttons keep the application's look; the box owns and outlives it.
    auto* style = new ButtonsInOrderStyle(QStyleFactory::create(QApplication::style()->name()));
    style->setParent(&box);
    buttons->setStyle(style);
}

// A message box whose Enter, Escape and close box give exactly the results of the request,
// which QMessageBox's own guesses about "escape buttons" would not; its buttons stand in the
// request's order (Yes, No, OK, Cancel) on every desktop.
class RequestBox : public QMessageBox {
  public:
    RequestBox(const DialogRequest& request, const std::string& defaultTitle, QWidget* parent)
        : QMessageBox(parent), request_(request) {
        KeepButtonsInOrder(*this);
        setIcon(IconOf(request.kind));
        setWindowTitle(QString::fromStdString(request.title.empty() ? defaultTitle : request.title));
        setText(QString::fromStdString(request.text));
        for (const auto& choice : request.buttons) {
            QPushButton* button = addButton(QString::fromStdString(choice.caption), QMessageBox::AcceptRole);
            results_.insert(button, choice.result);
            if (choice.result == request.enterResult) setDefaultButton(button);
        }
        result_ = request.closeResult;
        connect(this, &QMessageBox::buttonClicked, this, [this](QAbstractButton* button) {
            if (!results_.contains(button)) return;
            result_ = results_.value(button);
            finished_ = true;
        });
    }

    ModalResult Run() {
        exec();
        return result_;
    }

  protected:
    void keyPressEvent(QKeyEvent* event) override {
        if (event->key() == Qt::Key_Escape) {
            Finish(request_.escapeResult);
        } else if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
            if (request_.enterResult != ModalResult::None) Finish(request_.enterResult);
        } else {
            QMessageBox::keyPressEvent(event);
        }
    }

    void closeEvent(QCloseEvent* event) override {
        // A button already chose the result; otherwise the title bar's close box did.
        if (!finished_) result_ = request_.closeResult;
        finished_ = true;
        QDialog::closeEvent(event);
        event->accept();
    }

  private:
    void Finish(ModalResult result) {
        if (result == ModalResult::None) return;
        result_ = result;
        finished_ = true;
        QDialog::done(0);
    }

    DialogRequest request_;
    QMap<QAbstractButton*, ModalResult> results_;
    ModalResult result_ = ModalResult::None;
    bool finished_ = false;
};

}  // namespace

ModalResult MessageBoxPresenter::Present(const DialogRequest& request) {
    RequestBox box(request, messages_.applicationTitle, parent_);
    return box.Run();
}

void MessageBoxPresenter::PresentPlain(const std::string& text) {
    QMessageBox box(QMessageBox::NoIcon, QString::fromStdString(messages_.applicationTitle),
                    QString::fromStdString(text), QMessageBox::Ok, parent_);
    box.exec();
}

}  // namespace pixadra
