/*
 * Draws a tile line in three columns: the number right-aligned, a centred dash, then the source,
 * cut short with an ellipsis to fit. It uses the style's own background and selection. Lines
 * without a number role are drawn the default way.
 */
#include "pages/TileLineDelegate.h"

#include <QApplication>
#include <QPainter>

namespace pixadra {

void TileLineDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                             const QModelIndex& index) const {
    QStyleOptionViewItem item = option;
    initStyleOption(&item, index);
    const QString number = index.data(kNumberRole).toString();
    // Without a number the line is a plain item and keeps its full text.
    if (number.isEmpty()) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    // The row's background and selection as the style draws them, without its text.
    item.text.clear();
    const QWidget* widget = option.widget;
    QStyle* style = widget ? widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &item, painter, widget);

    const QRect text = style->subElementRect(QStyle::SE_ItemViewItemText, &item, widget);
    const QFontMetrics metrics(item.font);
    // The widest digit sets the column: for "07" with a widest digit of 8 pixels the column is 16
    // pixels, the same for every two-digit number.
    int digit = 0;
    for (QChar c = '0'; c <= '9'; c = QChar(c.unicode() + 1))
        digit = std::max(digit, metrics.horizontalAdvance(c));
    const int numberWidth = digit * static_cast<int>(number.size());
    const int dashWidth = metrics.horizontalAdvance(QStringLiteral("   -   "));
    const QRect numberColumn(text.left(), text.top(), numberWidth, text.height());
    const QRect dashColumn(numberColumn.right() + 1, text.top(), dashWidth, text.height());
    // The source gets what is left up to the text area's right edge, never a negative width.
    const QRect sourceColumn(dashColumn.right() + 1, text.top(),
                             std::max(0, text.right() - dashColumn.right()), text.height());

    // Saved and restored so that the pen and font set here do not leak into the next item's
    // painting.
    painter->save();
    const bool selected = item.state & QStyle::State_Selected;
    const QPalette::ColorGroup group =
        item.state & QStyle::State_Enabled ? QPalette::Normal : QPalette::Disabled;
    // Selected lines use the highlighted text colour, and a disabled view uses the disabled colour
    // group.
    painter->setPen(item.palette.color(group, selected ? QPalette::HighlightedText : QPalette::Text));
    painter->setFont(item.font);
    painter->drawText(numberColumn, Qt::AlignRight | Qt::AlignVCenter, number);
    painter->drawText(dashColumn, Qt::AlignHCenter | Qt::AlignVCenter, QStringLiteral("-"));
    const QString source =
        metrics.elidedText(index.data(kSourceRole).toString(), Qt::ElideRight, sourceColumn.width());
    painter->drawText(sourceColumn, Qt::AlignLeft | Qt::AlignVCenter, source);
    painter->restore();
}

}  // namespace pixadra
