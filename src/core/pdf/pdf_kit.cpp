#include "pdf/pdf_kit.h"

#include <QAbstractTextDocumentLayout>
#include <QBuffer>
#include <QFile>
#include <QFontDatabase>
#include <QImage>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextTable>
#include <QUrl>

#include <algorithm>
#include <mutex>

namespace {

// Lengths in text formats are counted in 96-per-inch units and scaled to the device by the
// layout; the document is specified in points.
constexpr double px(double points) {
    return points * 96.0 / 72.0;
}
// The writer draws at 1200 units per inch; page geometry in those units.
constexpr int kResolution = 1200;
constexpr double dev(double points) {
    return points * kResolution / 72.0;
}

constexpr double kFooterGap = 12;
constexpr double kFooterSize = 8.5;

QString familyOf(const char* path) {
    const int id = QFontDatabase::addApplicationFont(QString::fromLatin1(path));
    if (id < 0) return {};
    const QStringList families = QFontDatabase::applicationFontFamilies(id);
    return families.isEmpty() ? QString() : families.first();
}

// Both faces are registered once per process; they share one family name.
QString vazirmatnFamily() {
    static std::once_flag once;
    static QString family;
    std::call_once(once, [] {
        const QString regular = familyOf(":/fonts/Vazirmatn-Regular.ttf");
        const QString bold = familyOf(":/fonts/Vazirmatn-Bold.ttf");
        if (!regular.isEmpty() && regular == bold) family = regular;
    });
    return family;
}

QUrl imageUrl(const QColor& color) {
    return QUrl(QStringLiteral("zelvant-pdf://fill/%1").arg(color.name(QColor::HexArgb).mid(1)));
}

// A filled rectangle drawn inline: bars, rules and spacers.
QTextImageFormat filledImage(QTextDocument* doc, const QColor& color, double wPt, double hPt) {
    const QUrl url = imageUrl(color);
    if (!doc->resource(QTextDocument::ImageResource, url).isValid()) {
        QImage img(4, 4, QImage::Format_ARGB32);
        img.fill(color);
        doc->addResource(QTextDocument::ImageResource, url, img);
    }
    QTextImageFormat f;
    f.setName(url.toString());
    f.setWidth(px(wPt));
    f.setHeight(px(hPt));
    f.setVerticalAlignment(QTextCharFormat::AlignMiddle);
    return f;
}

QString lineBreaks(QString text) {
    text.replace(QLatin1Char('\n'), QChar::LineSeparator);
    return text;
}

}  // namespace

// ---- PdfDocument ----

PdfDocument::PdfDocument(std::unique_ptr<QTextDocument> doc, QFont footerFont)
    : doc_(std::move(doc)), footerFont_(std::move(footerFont)) {}
PdfDocument::PdfDocument(PdfDocument&&) noexcept = default;
PdfDocument& PdfDocument::operator=(PdfDocument&&) noexcept = default;
PdfDocument::~PdfDocument() = default;

int PdfDocument::write(QIODevice* device) const {
    QPdfWriter writer(device);
    writer.setResolution(kResolution);
    writer.setCreator(QStringLiteral("Zelvant"));
    if (!writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                                          QMarginsF(0, 0, 0, 0), QPageLayout::Point)))
        throw PdfError(QStringLiteral("page layout refused"));

    const double contentW = dev(PdfKit::contentWidth());
    const double contentH = dev(PdfKit::kPageHeight - PdfKit::kMarginTop - PdfKit::kMarginBottom);
    QAbstractTextDocumentLayout* layout = doc_->documentLayout();
    layout->setPaintDevice(&writer);
    doc_->setPageSize(QSizeF(contentW, contentH));
    const int pages = std::max(1, doc_->pageCount());

    QPainter painter;
    if (!painter.begin(&writer)) {
        layout->setPaintDevice(nullptr);
        throw PdfError(QStringLiteral("cannot start the PDF"));
    }
    painter.setRenderHint(QPainter::Antialiasing);
    const QFontMetricsF fm(footerFont_, &writer);
    for (int page = 0; page < pages; ++page) {
        if (page > 0) writer.newPage();
        painter.save();
        painter.translate(dev(PdfKit::kMarginSide), dev(PdfKit::kMarginTop) - page * contentH);
        QAbstractTextDocumentLayout::PaintContext ctx;
        ctx.clip = QRectF(0, page * contentH, contentW, contentH);
        painter.setClipRect(ctx.clip);
        layout->draw(&painter, ctx);
        painter.restore();

        painter.setFont(footerFont_);
        painter.setPen(PdfColors::gray);
        const QString footer = QStringLiteral("Zelvant \u2014 %1/%2").arg(page + 1).arg(pages);
        const QRectF box(0, dev(PdfKit::kMarginTop) + contentH + dev(kFooterGap),
                         dev(PdfKit::kPageWidth), fm.height() * 1.5);
        painter.drawText(box, Qt::AlignHCenter | Qt::AlignTop, footer);
    }
    const bool ok = painter.end();
    layout->setPaintDevice(nullptr);
    if (!ok) throw PdfError(QStringLiteral("cannot finish the PDF"));
    return pages;
}

QByteArray PdfDocument::bytes() const {
    QByteArray out;
    QBuffer buffer(&out);
    buffer.open(QIODevice::WriteOnly);
    write(&buffer);
    return out;
}

void PdfDocument::save(const QString& path) const {
    // Written whole or not at all: an interrupted save leaves no half file behind.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw PdfError(QStringLiteral("cannot write %1: %2").arg(path, file.errorString()));
    write(&file);
    if (!file.commit())
        throw PdfError(QStringLiteral("cannot write %1: %2").arg(path, file.errorString()));
}

// ---- PdfKit ----

PdfKit PdfKit::load(bool rtl) {
    const QString family = vazirmatnFamily();
    if (family.isEmpty()) throw PdfError(QStringLiteral("document fonts not available"));
    return PdfKit(rtl, family);
}

QFont PdfKit::font(double points, bool bold) const {
    QFont f;
    f.setFamilies({family_});
    f.setPointSizeF(points);
    f.setWeight(bold ? QFont::Bold : QFont::Normal);
    // Characters Vazirmatn lacks are cleaned away beforehand; never borrow a system face.
    f.setStyleStrategy(QFont::NoFontMerging);
    return f;
}

bool PdfKit::share(const PdfDocument& document, const QString& fileName,
                   const PdfShareHooks& hooks) {
    if (!hooks.chooseSavePath) throw PdfError(QStringLiteral("no save dialog available"));
    const std::optional<QString> path = hooks.chooseSavePath(fileName);
    if (!path || path->isEmpty()) return false;
    document.save(*path);
    if (hooks.open) hooks.open(*path);
    return true;
}

namespace {

// Per-document helpers bound to one kit.
struct Style {
    PdfKit kit;  // a copy: blocks may run after the kit that made them is gone

    Qt::Alignment start() const {
        return Qt::AlignAbsolute | (kit.rtl() ? Qt::AlignRight : Qt::AlignLeft);
    }
    Qt::Alignment end() const {
        return Qt::AlignAbsolute | (kit.rtl() ? Qt::AlignLeft : Qt::AlignRight);
    }

    QTextBlockFormat block(double topPt = 0, double bottomPt = 0,
                           std::optional<Qt::Alignment> align = {}) const {
        QTextBlockFormat f;
        f.setLayoutDirection(kit.rtl() ? Qt::RightToLeft : Qt::LeftToRight);
        f.setAlignment(align.value_or(start()));
        f.setTopMargin(px(topPt));
        f.setBottomMargin(px(bottomPt));
        return f;
    }

    QTextCharFormat text(double points, bool bold = false, QColor color = Qt::black) const {
        QTextCharFormat f;
        f.setFont(kit.font(points, bold), QTextCharFormat::FontPropertiesAll);
        f.setForeground(color);
        return f;
    }

    // Starts a block: the empty block the cursor stands in is reused (a fresh cell, the block
    // after a table) so that no stray empty lines appear.
    void startBlock(QTextCursor& c, const QTextBlockFormat& bf, const QTextCharFormat& cf) const {
        if (c.block().length() <= 1) {
            // A cell keeps its own format (background, padding) in its first block's character
            // format: merge into it, never replace it.
            c.setBlockFormat(bf);
            c.mergeBlockCharFormat(cf);
            c.setCharFormat(cf);
        } else {
            c.insertBlock(bf, cf);
        }
    }

    void line(QTextCursor& c, const QString& s, const QTextBlockFormat& bf,
              const QTextCharFormat& cf) const {
        startBlock(c, bf, cf);
        c.insertText(lineBreaks(s), cf);
    }

    // A full-width rule of the given thickness.
    void rule(QTextCursor& c, const QColor& color, double widthPt, double thickPt, double topPt,
              double bottomPt) const {
        QTextCharFormat tiny = text(1);
        startBlock(c, block(topPt, bottomPt), tiny);
        c.insertImage(filledImage(c.document(), color, widthPt, thickPt));
    }

    // The empty block a table is inserted after stays; keep it from taking up a line.
    void shrinkCurrentEmptyBlock(QTextCursor& c) const {
        if (c.block().length() <= 1) {
            QTextBlockFormat bf = block();
            bf.setLineHeight(0, QTextBlockFormat::FixedHeight);
            c.setBlockFormat(bf);
            c.mergeBlockCharFormat(text(0.5));
        }
    }

    QTextTable* insertTable(QTextCursor& c, int rows, int cols, const QList<QTextLength>& widths,
                            double topPt, double bottomPt) const {
        shrinkCurrentEmptyBlock(c);
        QTextTableFormat tf;
        tf.setBorder(0);
        tf.setBorderStyle(QTextFrameFormat::BorderStyle_None);
        tf.setCellSpacing(0);
        tf.setCellPadding(0);
        tf.setWidth(QTextLength(QTextLength::PercentageLength, 100));
        tf.setTopMargin(px(topPt));
        tf.setBottomMargin(px(bottomPt));
        tf.setLeftMargin(0);
        tf.setRightMargin(0);
        if (!widths.isEmpty()) tf.setColumnWidthConstraints(widths);
        return c.insertTable(rows, cols, tf);
    }

    static QTextTableCellFormat cellFormat(const QColor& bg, double padH, double padTop,
                                           double padBottom) {
        QTextTableCellFormat f;
        if (bg.isValid()) f.setBackground(bg);
        f.setLeftPadding(px(padH));
        f.setRightPadding(px(padH));
        f.setTopPadding(px(padTop));
        f.setBottomPadding(px(padBottom));
        return f;
    }

    // A full-width coloured box; returns a cursor inside it.
    QTextCursor box(QTextCursor& c, const QColor& bg, double padH, double padV, double topPt,
                    double bottomPt) const {
        QTextTable* t = insertTable(c, 1, 1, {}, topPt, bottomPt);
        QTextTableCell cell = t->cellAt(0, 0);
        cell.setFormat(cellFormat(bg, padH, padV, padV));
        return cell.firstCursorPosition();
    }

    static void leave(QTextCursor& c) { c.movePosition(QTextCursor::End); }
};

}  // namespace

PdfDocument PdfKit::document(const std::function<QList<PdfBlock>()>& build) const {
    auto doc = std::make_unique<QTextDocument>();
    doc->setDocumentMargin(0);
    doc->setUseDesignMetrics(true);
    doc->setDefaultFont(font(10));
    QTextOption opt;
    opt.setTextDirection(rtl_ ? Qt::RightToLeft : Qt::LeftToRight);
    opt.setAlignment(Style{*this}.start());
    opt.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    doc->setDefaultTextOption(opt);
    QTextCursor cursor(doc.get());
    for (const PdfBlock& b : build()) {
        cursor.movePosition(QTextCursor::End);
        b(cursor);
    }
    return PdfDocument(std::move(doc), font(kFooterSize));
}

PdfBlock PdfKit::header(const QString& title, const QStringList& lines) const {
    return [s = Style{*this}, title, lines](QTextCursor& c) {
        s.line(c, PdfText::safe(title), s.block(), s.text(18, true, PdfColors::brand));
        for (const QString& l : lines)
            s.line(c, PdfText::safe(l), s.block(3), s.text(10.5, false, PdfColors::gray));
        s.rule(c, PdfColors::brand, PdfKit::contentWidth(), 2, 12, 0);
    };
}

PdfBlock PdfKit::sectionTitle(const QString& text) const {
    return [s = Style{*this}, text](QTextCursor& c) {
        const QTextCharFormat cf = s.text(12.5, true);
        s.startBlock(c, s.block(18, 8), cf);
        c.insertImage(filledImage(c.document(), PdfColors::brand, 4, 14));
        c.insertImage(filledImage(c.document(), Qt::transparent, 6, 1));
        c.insertText(lineBreaks(PdfText::safe(text)), cf);
    };
}

PdfBlock PdfKit::subsectionTitle(const QString& text) const {
    return [s = Style{*this}, text](QTextCursor& c) {
        QTextCursor in = s.box(c, PdfColors::inkSoft, 10, 7, 14, 6);
        s.line(in, PdfText::safe(PdfText::clip(text, PdfText::kSubsectionChars)), s.block(),
               s.text(11, true));
        Style::leave(c);
    };
}

PdfBlock PdfKit::paragraph(const QString& text) const {
    return [s = Style{*this}, text](QTextCursor& c) {
        s.line(c, PdfText::prepareParagraph(text), s.block(0, 6),
               s.text(10, false, PdfColors::gray));
    };
}

PdfBlock PdfKit::table(const QString& emptyText, const QStringList& headers,
                       const QList<QStringList>& rows, const QMap<int, PdfColumnWidth>& widths,
                       const PdfCellColor& cellColor) const {
    return [s = Style{*this}, emptyText, headers, rows, widths, cellColor](QTextCursor& c) {
        if (rows.isEmpty() || headers.isEmpty()) {
            QTextCursor in = s.box(c, PdfColors::inkSoft, 10, 10, 6, 6);
            s.line(in, PdfText::safe(emptyText), s.block(), s.text(9.5, false, PdfColors::gray));
            Style::leave(c);
            return;
        }
        const int n = int(headers.size());
        const bool rtl = s.kit.rtl();
        // Display column d shows logical column logical(d): the first logical column stands at
        // the right in a right-to-left document.
        auto logical = [&](int d) { return rtl ? n - 1 - d : d; };

        double fixedTotal = 0, shares = 0;
        for (int k = 0; k < n; ++k) {
            const PdfColumnWidth w = widths.value(k, PdfColumnWidth::flex());
            if (w.kind == PdfColumnWidth::Kind::Fixed)
                fixedTotal += std::max(0.0, w.value);
            else
                shares += std::max(0.0, w.value);
        }
        const double full = PdfKit::contentWidth();
        const double left = std::max(0.0, full - fixedTotal);
        QList<QTextLength> lengths;
        for (int d = 0; d < n; ++d) {
            const PdfColumnWidth w = widths.value(logical(d), PdfColumnWidth::flex());
            const double pts = w.kind == PdfColumnWidth::Kind::Fixed
                                   ? std::max(0.0, w.value)
                                   : (shares > 0 ? left * std::max(0.0, w.value) / shares : 0);
            lengths << QTextLength(QTextLength::PercentageLength, 100.0 * pts / full);
        }

        QTextTable* t = s.insertTable(c, int(rows.size()) + 1, n, lengths, 6, 6);
        QTextTableFormat tf = t->format();
        tf.setHeaderRowCount(1);
        t->setFormat(tf);

        const QTextBlockFormat bf = s.block();
        const QTextCharFormat headFmt = s.text(10, true, Qt::white);
        const QTextTableCellFormat headCell = Style::cellFormat(PdfColors::brand, 8, 5, 5);
        for (int d = 0; d < n; ++d) {
            QTextTableCell cell = t->cellAt(0, d);
            cell.setFormat(headCell);
            QTextCursor in = cell.firstCursorPosition();
            s.line(in, PdfText::safe(headers.at(logical(d))), bf, headFmt);
        }
        const QTextCharFormat cellFmt = s.text(9.5);
        const QTextTableCellFormat plain = Style::cellFormat({}, 8, 5, 5);
        const QTextTableCellFormat striped = Style::cellFormat(PdfColors::inkSoft, 8, 5, 5);
        for (int r = 0; r < rows.size(); ++r) {
            const QStringList& row = rows.at(r);
            for (int d = 0; d < n; ++d) {
                const int k = logical(d);
                QTextTableCell cell = t->cellAt(r + 1, d);
                cell.setFormat(r % 2 == 1 ? striped : plain);
                QTextCharFormat cf = cellFmt;
                if (cellColor) {
                    if (const std::optional<QColor> color = cellColor(r, k))
                        cf.setForeground(*color);
                }
                QTextCursor in = cell.firstCursorPosition();
                s.line(in, PdfText::prepareCell(k < row.size() ? row.at(k) : QString()), bf, cf);
            }
        }
        Style::leave(c);
    };
}

PdfBlock PdfKit::totalsBox(const QList<std::pair<QString, QString>>& rows,
                           const QString& emphasisLabel) const {
    return [s = Style{*this}, rows, emphasisLabel](QTextCursor& c) {
        if (rows.isEmpty()) return;
        const bool rtl = s.kit.rtl();
        const int labelCol = rtl ? 1 : 0, valueCol = rtl ? 0 : 1;
        QList<QTextLength> lengths(2);
        lengths[labelCol] = QTextLength(QTextLength::PercentageLength, 62);
        lengths[valueCol] = QTextLength(QTextLength::PercentageLength, 38);
        QTextTable* t = s.insertTable(c, int(rows.size()), 2, lengths, 10, 10);
        for (int r = 0; r < rows.size(); ++r) {
            const bool first = r == 0, last = r == rows.size() - 1;
            const bool emph = !emphasisLabel.isEmpty() && rows.at(r).first == emphasisLabel;
            for (int col = 0; col < 2; ++col) {
                QTextTableCell cell = t->cellAt(r, col);
                QTextTableCellFormat f =
                    Style::cellFormat(PdfColors::inkSoft, 14, first ? 12 : 0, last ? 12 : 7);
                cell.setFormat(f);
                QTextCursor in = cell.firstCursorPosition();
                if (col == labelCol) {
                    s.line(in, PdfText::safe(rows.at(r).first), s.block(),
                           emph ? s.text(12, true) : s.text(10, false, PdfColors::gray));
                } else {
                    s.line(in, PdfText::safe(rows.at(r).second), s.block(0, 0, s.end()),
                           emph ? s.text(13, true, PdfColors::brand) : s.text(10.5, true));
                }
            }
        }
        Style::leave(c);
    };
}

namespace {
// Columns for a row of equally wide boxes with fixed gaps between them, in display order.
QList<QTextLength> boxColumns(int count, double gapPt) {
    const double full = PdfKit::contentWidth();
    const double gapPct = 100.0 * gapPt / full;
    const double boxPct = (100.0 - gapPct * (count - 1)) / count;
    QList<QTextLength> out;
    for (int i = 0; i < count; ++i) {
        if (i > 0) out << QTextLength(QTextLength::PercentageLength, gapPct);
        out << QTextLength(QTextLength::PercentageLength, boxPct);
    }
    return out;
}
}  // namespace

PdfBlock PdfKit::summaryCards(const QList<std::pair<QString, QString>>& cards) const {
    return [s = Style{*this}, cards](QTextCursor& c) {
        if (cards.isEmpty()) return;
        const int n = int(cards.size());
        QTextTable* t = s.insertTable(c, 1, 2 * n - 1, boxColumns(n, 8), 8, 8);
        for (int i = 0; i < n; ++i) {
            const auto& card = cards.at(s.kit.rtl() ? n - 1 - i : i);
            QTextTableCell cell = t->cellAt(0, 2 * i);
            cell.setFormat(Style::cellFormat(PdfColors::brandSoft, 10, 10, 10));
            QTextCursor in = cell.firstCursorPosition();
            s.line(in, PdfText::safe(card.second), s.block(), s.text(13, true, PdfColors::brand));
            s.line(in, PdfText::safe(card.first), s.block(3), s.text(9, false, PdfColors::gray));
        }
        Style::leave(c);
    };
}

PdfBlock PdfKit::signatures(const QString& dateLabel, const QString& note,
                            const QList<std::pair<QString, QString>>& parties,
                            const QString& signatureLabel) const {
    return [s = Style{*this}, dateLabel, note, parties, signatureLabel](QTextCursor& c) {
        {
            QTextCursor in = s.box(c, PdfColors::brandSoft, 10, 10, 10, 16);
            QTextBlockFormat bf = s.block();
            bf.setLineHeight(160, QTextBlockFormat::ProportionalHeight);
            s.line(in, PdfText::prepareParagraph(note), bf, s.text(9.5));
            Style::leave(c);
        }
        if (parties.isEmpty()) return;
        const int n = int(parties.size());
        constexpr double gap = 12, pad = 12, border = 0.6;
        QTextTable* t = s.insertTable(c, 1, 2 * n - 1, boxColumns(n, gap), 0, 6);
        QTextTableFormat tf = t->format();
        tf.setBorderCollapse(true);
        t->setFormat(tf);
        const double ruleWidth = (PdfKit::contentWidth() - gap * (n - 1)) / n - 2 * pad - 2;
        auto signatureLine = [&](QTextCursor& in, const QString& label, double topPt) {
            s.line(in, PdfText::safe(label), s.block(topPt), s.text(9, false, PdfColors::gray));
            s.rule(in, PdfColors::gray, ruleWidth, 0.8, 14, 0);
        };
        for (int i = 0; i < n; ++i) {
            const auto& party = parties.at(s.kit.rtl() ? n - 1 - i : i);
            QTextTableCell cell = t->cellAt(0, 2 * i);
            QTextTableCellFormat f = Style::cellFormat({}, pad, pad, pad);
            f.setBorder(px(border));
            f.setBorderBrush(PdfColors::gray);
            f.setBorderStyle(QTextFrameFormat::BorderStyle_Solid);
            cell.setFormat(f);
            QTextCursor in = cell.firstCursorPosition();
            s.line(in, PdfText::safe(party.first), s.block(), s.text(10.5, true, PdfColors::brand));
            s.line(in, PdfText::safe(party.second), s.block(3), s.text(10));
            signatureLine(in, dateLabel, 16);
            signatureLine(in, signatureLabel, 16);
        }
        Style::leave(c);
    };
}
