#pragma once
// The lines of the edit page's tile list in two columns: the tile's number right-aligned in a
// column as wide as the longest number, then the source (or the mark of a deleted tile), so
// that every line's text starts at the same place whatever its digits. The item's text stays
// the whole line ("07   -   Hafen"), for copying and for screen readers.
#include <QStyledItemDelegate>

namespace pixadra {

class TileLineDelegate : public QStyledItemDelegate {
    Q_OBJECT

  public:
    // The roles the columns are read from.
    static constexpr int kNumberRole = Qt::UserRole + 1;
    static constexpr int kSourceRole = Qt::UserRole + 2;

    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
};

}  // namespace pixadra
