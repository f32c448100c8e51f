/*
 * Draws a dotted ring in the highlight colour inside a focused push button, after the normal
 * drawing. A proxy style does this, and ShowFocusRing installs it on one button.
 */
#include "FocusRing.h"

#include <QApplication>
#include <QPainter>
#include <QProxyStyle>
#include <QPushButton>
#include <QStyleFactory>
#include <QStyleOption>

namespace pixadra {
namespace {

class FocusRingStyle : public QProxyStyle {
  public:
    using QProxyStyle::QProxyStyle;
    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override {
        QProxyStyle::drawControl(element, option, painter, widget);
        // Every element other than a focused push button is drawn unchanged.
        if (element != CE_PushButton || !(option->state & State_HasFocus)) return;
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setPen(QPen(option->palette.color(QPalette::Highlight), 1.5, Qt::DotLine));
        painter->setBrush(Qt::NoBrush);
        // The 3.5-pixel inset on each side keeps the 1.5-pixel pen inside the button's own frame.
        painter->drawRoundedRect(QRectF(option->rect).adjusted(3.5, 3.5, -3.5, -3.5), 2, 2);
        painter->restore();
    }
};

}  // namespace

void ShowFocusRing(QPushButton& button) {
    // The button alone gets the style, over the application's own, and owns it.
    auto* style = new FocusRingStyle(QStyleFactory::create(QApplication::style()->name()));
    // Parented to the button, the style is deleted together with it.
    style->setParent(&button);
    button.setStyle(style);
}

}  // namespace pixadra
