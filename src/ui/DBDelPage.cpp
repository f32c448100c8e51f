#include "DBDelPage.h"

#include <QFontMetrics>
#include <utility>

#include "Artwork.h"
#include "PathShortening.h"

namespace pixadra {
namespace {

// A value as wide as its label allows: a path gives way folder by folder, then the name loses
// its middle; a description loses its end. Either way "…" shows that something is missing.
QString FitIntoLabel(const QLabel& label, const QString& value, bool path) {
    const QFontMetrics metrics = label.fontMetrics();
    const int width = label.width();
    const QString shortened = path ? ShortenPath(value, metrics, width) : value;
    return metrics.elidedText(shortened, path ? Qt::ElideMiddle : Qt::ElideRight, width);
}

}  // namespace

DBDelPage::DBDelPage(QWidget* parent) : QWidget(parent) {
    setupUi(this);
    Btn_DBDel_Del->setIcon(artwork::ButtonGlyph(artwork::Glyph::Delete));
    Btn_DBDel_SavePicture->setIcon(artwork::ButtonGlyph(artwork::Glyph::Export));
    Btn_DBDel_DelDatabase->setIcon(artwork::ButtonGlyph(artwork::Glyph::DeleteDatabase));
}

void DBDelPage::ShowTileFacts(const QString& resolution, const QString& fileName, const QString& source) {
    const std::pair<QLabel*, QLabel*> rows[] = {{Label_Resolution_Front, Label_Resolution},
                                                {Label_FileName_Front, Label_FileName},
                                                {Label_SourceName_Front, Label_SourceName}};
    const QString values[] = {resolution, fileName, source};
    for (int i = 0; i < 3; ++i) {
        rows[i].second->setText(FitIntoLabel(*rows[i].second, values[i], rows[i].second == Label_FileName));
        rows[i].first->setToolTip(values[i]);
        rows[i].second->setToolTip(values[i]);
    }
}

}  // namespace pixadra
