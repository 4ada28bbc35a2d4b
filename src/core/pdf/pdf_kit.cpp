/*
 * Turns titles, tables, totals and signature boxes into PdfBlock closures that hold copies of
 * their arguments and do nothing until they are run with a PdfFlow. A block cleans its strings,
 * has the flow lay them out, adds the measured heights and paddings up into a PdfItem, and hands
 * the flow a draw closure that walks the same offsets again. PdfKit::document runs the blocks in
 * list order and then lets the flow break the items into pages. Nothing checks a height against
 * its drawing, so a spacing changed in one must be changed in the other. PdfKit::share then saves
 * the finished document and opens it.
 */
#include "pdf/pdf_kit.h"

#include "pdf/pdf_flow.h"

#include <algorithm>

namespace {

using Align = PdfFlow::Align;
const QColor kInk(0x11, 0x11, 0x11);

// 595.28 - 2 * 36 = 523.28 points. The drawing code takes x as the left margin and places things
// between x and x + kWidth.
constexpr double kWidth = PdfKit::contentWidth();

// x of a box `index` of `count` equally wide boxes `gap` apart, counted from the start side.
double boxX(bool rtl, int index, double boxWidth, double gap) {
    // Three boxes with a gap of 8 are 169.09 wide. Box 2 has fromStart 354.19, its x from left to
    // right; from right to left it lands at 0, while box 0 goes to 354.19.
    const double fromStart = index * (boxWidth + gap);
    return rtl ? kWidth - fromStart - boxWidth : fromStart;
}

void fill(cairo_t* cr, const QColor& color, double x, double y, double w, double h,
          double radius = 0) {
    pdfSetColor(cr, color);
    if (radius > 0)
        pdfRoundedRect(cr, x, y, w, h, radius);
    else
        cairo_rectangle(cr, x, y, w, h);
    // cairo_fill also clears the path, so the next shape does not pick up this one. The colour
    // stays set on the context, which is why later drawing has to set its own.
    cairo_fill(cr);
}

}  // namespace

// Only an empty tag is replaced by a default. The tag and the direction are otherwise independent:
// load(true, "en") gives a right-to-left page tagged "en". A PdfError from pdfFonts() passes
// through to the caller.
PdfKit PdfKit::load(bool rtl, const QString& language) {
    const QString tag =
        language.isEmpty() ? (rtl ? QStringLiteral("fa") : QStringLiteral("en")) : language;
    return PdfKit(rtl, tag, pdfFonts());
}

PdfDocument PdfKit::document(const std::function<QList<PdfBlock>()>& build) const {
    // A new flow for every call keeps items and title from leaking between documents, so one kit
    // can build many.
    PdfFlow flow(fonts_, rtl_, language_);
    for (const PdfBlock& block : build())
        if (block) block(flow);
    return flow.finish();
}

bool PdfKit::share(const PdfDocument& document, const QString& fileName,
                   const PdfShareHooks& hooks) {
    if (!hooks.chooseSavePath) throw PdfError(QStringLiteral("no save dialog available"));
    const std::optional<QString> path = hooks.chooseSavePath(fileName);
    // No path and an empty path both count as cancelled, and nothing has been written by then.
    if (!path || path->isEmpty()) return false;
    // Saving comes first: when it throws, the viewer is not started on a file that failed to save.
    // The viewer hook itself is optional, unlike the save dialog.
    document.save(*path);
    if (hooks.open) hooks.open(*path);
    return true;
}

PdfBlock PdfKit::header(const QString& title, const QStringList& lines) const {
    return [title, lines](PdfFlow& f) {
        const QString cleanTitle = PdfText::safe(title);
        // The title is offered while the block runs, so the first header in list order with a
        // non-empty cleaned title names the document.
        f.offerTitle(cleanTitle);
        auto head = f.text(cleanTitle, 18, true, PdfColors::brand, kWidth);
        std::vector<PdfTextRun> rest;
        // h covers the texts only, with 3 points above each extra line. A title 27 high and two
        // lines of 16 give 27 + 19 + 19 = 65; the item is 65 + 12 + 2 = 79 high, and the rule
        // fills its last 2 points.
        double h = head.height;
        for (const QString& l : lines) {
            rest.push_back(f.text(PdfText::safe(l), 10.5, false, PdfColors::gray, kWidth));
            h += 3 + rest.back().height;
        }
        constexpr double padding = 12, rule = 2;
        PdfItem item;
        item.height = h + padding + rule;
        // The captured runs share their layouts through shared_ptr, so the copies are cheap and
        // the layouts live as long as the item.
        item.draw = [head, rest, h](cairo_t* cr, double x, double y) {
            pdfDrawText(cr, head, x, y);
            double at = y + head.height;
            for (const PdfTextRun& r : rest) {
                pdfDrawText(cr, r, x, at + 3);
                at += 3 + r.height;
            }
            fill(cr, PdfColors::brand, x, y + h + padding, kWidth, rule);
        };
        f.add(std::move(item));
    };
}

PdfBlock PdfKit::sectionTitle(const QString& text) const {
    return [text](PdfFlow& f) {
        constexpr double barW = 4, barH = 14, gap = 6;
        // The text wraps 10 points short of the page width, which leaves room for the bar and its
        // gap on either side, whichever the direction picks.
        auto t = f.text(PdfText::safe(text), 12.5, true, kInk, kWidth - barW - gap);
        // The bar stands beside the first line, centred on it.
        double firstLine = t.height;
        // Pango returns null for a line that does not exist; the height of the whole layout then
        // stands in for the first line.
        if (PangoLayoutLine* line = pango_layout_get_line_readonly(t.layout.get(), 0)) {
            PangoRectangle r;
            pango_layout_line_get_extents(line, nullptr, &r);
            // Pango measures in units of 1/1024 point here. The cast comes before the division to
            // keep the fraction.
            firstLine = double(r.height) / PANGO_SCALE;
        }
        PdfItem item;
        item.before = 18;
        item.after = 8;
        item.keepWithNext = true;
        // A text lower than the bar must not shrink the item, or the bar would reach into what
        // follows.
        item.height = std::max(t.height, barH);
        const bool rtl = f.rtl();
        item.draw = [t, firstLine, rtl](cairo_t* cr, double x, double y) {
            const double barY = y + std::max(0.0, (firstLine - barH) / 2);
            fill(cr, PdfColors::brand, rtl ? x + kWidth - barW : x, barY, barW, barH);
            pdfDrawText(cr, t, rtl ? x : x + barW + gap, y);
        };
        f.add(std::move(item));
    };
}

PdfBlock PdfKit::subsectionTitle(const QString& text) const {
    return [text](PdfFlow& f) {
        constexpr double padH = 10, padV = 7;
        // The clip works on the raw text, before cleaning, and the width leaves 10 points free on
        // both sides of the tinted box.
        auto t = f.text(PdfText::safe(PdfText::clip(text, PdfText::kSubsectionChars)), 11, true,
                        kInk, kWidth - 2 * padH);
        PdfItem item;
        item.before = 14;
        item.after = 6;
        item.keepWithNext = true;
        item.height = t.height + 2 * padV;
        // The height is copied into the closure because item is moved into the flow right after; a
        // reference to it would dangle by the time the page is drawn.
        item.draw = [t, h = item.height](cairo_t* cr, double x, double y) {
            fill(cr, PdfColors::inkSoft, x, y, kWidth, h, 6);
            pdfDrawText(cr, t, x + padH, y + padV);
        };
        f.add(std::move(item));
    };
}

PdfBlock PdfKit::line(const QString& text, double size, const QColor& color, double before) const {
    return textLine(text, size, color, before, false);
}

PdfBlock PdfKit::caption(const QString& text, double size, const QColor& color,
                         double before) const {
    return textLine(text, size, color, before, true);
}

PdfBlock PdfKit::textLine(const QString& text, double size, const QColor& color, double before,
                          bool keep) const {
    // No member is used inside, so the block captures only the arguments and may outlive the kit
    // that made it.
    return [=](PdfFlow& f) {
        const QString clean = PdfText::safe(text);
        // Text with nothing left after cleaning adds no item at all, so the space asked for in
        // `before` disappears with it.
        if (clean.isEmpty()) return;
        const PdfTextRun run = f.text(clean, size, false, color, kWidth);
        PdfItem item;
        item.before = before;
        item.height = run.height;
        item.keepWithNext = keep;
        item.draw = [run](cairo_t* cr, double x, double y) { pdfDrawText(cr, run, x, y); };
        f.add(std::move(item));
    };
}

PdfBlock PdfKit::gap(double points) const {
    return [points](PdfFlow& f) {
        PdfItem item;
        item.height = points;
        // A callable that does nothing, not an unset one: calling an unset std::function would
        // throw.
        item.draw = [](cairo_t*, double, double) {};
        f.add(std::move(item));
    };
}

PdfBlock PdfKit::paragraph(const QString& text) const {
    return [text](PdfFlow& f) {
        const QString prepared = PdfText::prepareParagraph(text);
        if (prepared.isEmpty()) return;
        // The whole paragraph is laid out once, so line breaks and bidi order are settled before
        // it is cut into items.
        const PdfTextRun t = f.text(prepared, 10, false, PdfColors::gray, kWidth, Align::Natural);
        // Line by line, so that a long paragraph continues on the next page.
        PangoLayoutIter* it = pango_layout_get_iter(t.layout.get());
        std::vector<PdfItem> lines;
        // A Pango layout has at least one line, so the body may run before the first advance. This
        // also guarantees that lines is not empty when back() is used below.
        do {
            PangoRectangle logical;
            pango_layout_iter_get_line_extents(it, nullptr, &logical);
            int top = 0, bottom = 0;
            // The yrange divides the layout's height among the lines without holes, so the items
            // stack exactly as the paragraph was set. A top of 10240 and a bottom of 24576 make an
            // item 14 points high; a baseline at 20480 then lies 10 points below its top.
            pango_layout_iter_get_line_yrange(it, &top, &bottom);
            const int baseline = pango_layout_iter_get_baseline(it);
            PangoLayoutLine* line = pango_layout_iter_get_line_readonly(it);
            PdfItem item;
            item.height = double(bottom - top) / PANGO_SCALE;
            // A line drawn on its own loses the horizontal offset that alignment gave it, so the
            // offset is kept here and added back when drawing.
            const double dx = double(logical.x) / PANGO_SCALE;
            const double dy = double(baseline - top) / PANGO_SCALE;
            // line is a bare pointer into the layout. Capturing t keeps that layout alive, and
            // without it the pointer would dangle once this block returns.
            item.draw = [t, line, dx, dy](cairo_t* cr, double x, double y) {
                pdfSetColor(cr, t.color);
                cairo_move_to(cr, x + dx, y + dy);
                pdfShowLine(cr, line);
            };
            lines.push_back(std::move(item));
        } while (pango_layout_iter_next_line(it));
        pango_layout_iter_free(it);
        // Only the last line carries the space after the paragraph; on any other it would open a
        // gap between lines.
        lines.back().after = 6;
        for (PdfItem& l : lines) f.add(std::move(l));
    };
}

PdfBlock PdfKit::table(const QString& emptyText, const QStringList& headers,
                       const QList<QStringList>& rows, const QMap<int, PdfColumnWidth>& widths,
                       const PdfCellColor& cellColor) const {
    return [emptyText, headers, rows, widths, cellColor](PdfFlow& f) {
        const bool rtl = f.rtl();
        // Rows without headers end here too, because the column count is taken from the headers.
        // The box then shows emptyText in place of the table.
        if (rows.isEmpty() || headers.isEmpty()) {
            constexpr double pad = 10;
            auto t =
                f.text(PdfText::safe(emptyText), 9.5, false, PdfColors::gray, kWidth - 2 * pad);
            PdfItem item;
            item.before = 6;
            item.after = 6;
            item.height = t.height + 2 * pad;
            item.draw = [t, h = item.height](cairo_t* cr, double x, double y) {
                fill(cr, PdfColors::inkSoft, x, y, kWidth, h, 6);
                pdfDrawText(cr, t, x + pad, y + pad);
            };
            f.add(std::move(item));
            return;
        }

        // Column geometry in logical order; a right-to-left table places logical column 0 at
        // the right edge, so a width given for column 0 is the right-most column's.
        const int n = int(headers.size());
        // First pass: sum the fixed points and the flex shares. With column 0 fixed at 123.28,
        // columns 1 and 2 at one share and column 3 at two, 400 points are left for 4 shares,
        // giving widths of 123.28, 100, 100 and 200.
        double fixedTotal = 0, shares = 0;
        for (int k = 0; k < n; ++k) {
            // A column without an entry gets one flex share, and negative values count as zero in
            // both passes. Entries beyond the last header are never looked up.
            const PdfColumnWidth w = widths.value(k, PdfColumnWidth::flex());
            (w.kind == PdfColumnWidth::Kind::Fixed ? fixedTotal : shares) += std::max(0.0, w.value);
        }
        const double left = std::max(0.0, kWidth - fixedTotal);
        std::vector<double> colW(n), colX(n);
        for (int k = 0; k < n; ++k) {
            const PdfColumnWidth w = widths.value(k, PdfColumnWidth::flex());
            // The shares test avoids a division by zero. When all columns are fixed and narrow,
            // the rest of the page width simply stays empty, though the row backgrounds still span
            // it.
            colW[k] = w.kind == PdfColumnWidth::Kind::Fixed
                          ? std::max(0.0, w.value)
                          : (shares > 0 ? left * std::max(0.0, w.value) / shares : 0);
        }
        // When the fixed widths alone exceed the page, everything shrinks to fit.
        double total = 0;
        for (double w : colW) total += w;
        // Fixed widths of 300 and 400 make 700, so the scale is about 0.748 and they become 224.3
        // and 299.0. Flex columns have already been given 0 in that case.
        const double scale = total > kWidth ? kWidth / total : 1;
        double at = 0;
        for (int k = 0; k < n; ++k) {
            colW[k] *= scale;
            // The widths 123.28, 100, 100 and 200 start at 0, 123.28, 223.28 and 323.28 from left
            // to right, and at 400, 300, 200 and 0 from right to left.
            colX[k] = rtl ? kWidth - at - colW[k] : at;
            at += colW[k];
        }

        constexpr double padH = 8, padV = 5;
        struct Cell {
            PdfTextRun text;
            double x;
        };
        // height must already include padV above and below. Cells are set from the top of the row,
        // so a short cell beside a wrapped one stays level with its first line.
        auto makeRow = [&](const std::vector<Cell>& cells, double height, std::optional<QColor> bg,
                           double radius) {
            PdfItem item;
            item.height = height;
            item.draw = [cells, height, bg, radius](cairo_t* cr, double x, double y) {
                if (bg) fill(cr, *bg, x, y, kWidth, height, radius);
                for (const Cell& c : cells) pdfDrawText(cr, c.text, x + c.x + padH, y + padV);
            };
            return item;
        };
        // PdfFlow::text stops wrapping at a width of 0 or less. Without the floor of 1, a column
        // of 16 points or less would print its text as one long line across its neighbours.
        auto cellWidth = [&](int k) { return std::max(1.0, colW[k] - 2 * padH); };

        std::vector<Cell> head;
        double headH = 0;
        for (int k = 0; k < n; ++k) {
            head.push_back(
                {f.text(PdfText::safe(headers.at(k)), 10, true, Qt::white, cellWidth(k)), colX[k]});
            headH = std::max(headH, head.back().text.height);
        }
        PdfItem headItem = makeRow(head, headH + 2 * padV, PdfColors::brand, 4);
        headItem.before = 6;
        headItem.keepWithNext = true;
        // One shared, constant header serves both as the first row and as the repeatHeader of the
        // data rows, so it is laid out only once.
        auto header = std::make_shared<const PdfItem>(std::move(headItem));
        f.add(header);

        for (int r = 0; r < rows.size(); ++r) {
            const QStringList& row = rows.at(r);
            std::vector<Cell> cells;
            cells.reserve(n);
            double h = 0;
            for (int k = 0; k < n; ++k) {
                QColor color = kInk;
                if (cellColor) {
                    // Asked while the block runs, not while drawing. r counts data rows without
                    // the header and k is the logical column, so a right-to-left table needs no
                    // mirrored index.
                    if (const std::optional<QColor> c = cellColor(r, k)) color = *c;
                }
                // A row shorter than the headers is filled up with empty cells, and values beyond
                // the last header are dropped.
                cells.push_back(
                    {f.text(PdfText::prepareCell(k < row.size() ? row.at(k) : QString()), 9.5,
                            false, color, cellWidth(k)),
                     colX[k]});
                h = std::max(h, cells.back().text.height);
            }
            // Every second data row is striped.
            PdfItem item =
                makeRow(cells, h + 2 * padV,
                        r % 2 == 1 ? std::optional(PdfColors::inkSoft) : std::nullopt, 0);
            item.repeatHeader = header;
            // The last row never stands alone on a page: it takes the one before along.
            item.keepWithNext = r == rows.size() - 2;
            // The space below the table belongs to the last row alone, which keeps the rows in
            // between flush.
            if (r == rows.size() - 1) item.after = 6;
            f.add(std::move(item));
        }
    };
}

PdfBlock PdfKit::totalsBox(const QList<std::pair<QString, QString>>& rows,
                           const QString& emphasisLabel) const {
    return [rows, emphasisLabel](PdfFlow& f) {
        if (rows.isEmpty()) return;
        constexpr double padH = 14, padV = 12, lineGap = 7, valueGap = 12;
        const double inner = kWidth - 2 * padH;
        struct Line {
            PdfTextRun label, value;
            double baseline, height;
        };
        std::vector<Line> lines;
        double h = 2 * padV;
        for (const auto& [labelText, valueText] : rows) {
            // The comparison uses the raw label, before cleaning. Every row with that label is
            // emphasised, and an empty emphasisLabel matches none, not even a row with an empty
            // label.
            const bool emph = !emphasisLabel.isEmpty() && labelText == emphasisLabel;
            // Width 0 means no wrapping, so this first setting measures how wide the value would
            // like to be.
            PdfTextRun value = emph
                                   ? f.text(PdfText::safe(valueText), 13, true, PdfColors::brand, 0)
                                   : f.text(PdfText::safe(valueText), 10.5, true, kInk, 0);
            // A very long value wraps in at most half of the line; the label takes the rest.
            const double valueW = std::min(value.width, inner / 2);
            // Only a value that is too wide is set a second time, now wrapped and aligned to the
            // end so that its lines keep to the outer edge.
            if (value.width > valueW)
                value = f.text(PdfText::safe(valueText), emph ? 13 : 10.5, true, value.color,
                               valueW, Align::End);
            PdfTextRun label =
                emph ? f.text(PdfText::safe(labelText), 12, true, kInk, inner - valueW - valueGap)
                     : f.text(PdfText::safe(labelText), 10, false, PdfColors::gray,
                              inner - valueW - valueGap);
            // Label and value differ in font size, so they are lined up by baseline. With
            // baselines 11 and 14 and heights 15 and 19, the shared baseline is 14, the line is 14
            // + max(4, 5) = 19 high, and the label is drawn 3 points lower.
            const double baseline = std::max(label.baseline, value.baseline);
            const double height =
                baseline + std::max(label.height - label.baseline, value.height - value.baseline);
            // The gap is counted only between lines, so the first one adds none.
            h += height + (lines.empty() ? 0 : lineGap);
            lines.push_back({std::move(label), std::move(value), baseline, height});
        }
        PdfItem item;
        item.before = 10;
        item.after = 10;
        item.height = h;
        const bool rtl = f.rtl();
        item.draw = [lines, h, rtl, inner](cairo_t* cr, double x, double y) {
            fill(cr, PdfColors::inkSoft, x, y, kWidth, h, 8);
            double at = y + padV;
            for (const Line& l : lines) {
                // Repeats the split made during layout, since the label was wrapped at this width
                // and its box has to have the same size to reach the start edge.
                const double labelW = inner - std::min(l.value.width, inner / 2) - valueGap;
                const double valueW = std::min(l.value.width, inner / 2);
                const double labelX = rtl ? x + padH + inner - labelW : x + padH;
                const double valueX = rtl ? x + padH : x + padH + inner - valueW;
                pdfDrawText(cr, l.label, labelX, at + l.baseline - l.label.baseline);
                pdfDrawText(cr, l.value, valueX, at + l.baseline - l.value.baseline);
                at += l.height + lineGap;
            }
        };
        f.add(std::move(item));
    };
}

PdfBlock PdfKit::summaryCards(const QList<std::pair<QString, QString>>& cards) const {
    return [cards](PdfFlow& f) {
        if (cards.isEmpty()) return;
        constexpr double gap = 8, pad = 10;
        const int n = int(cards.size());
        // n cards have n - 1 gaps between them; a single card takes the full width.
        const double cardW = (kWidth - gap * (n - 1)) / n;
        struct Card {
            PdfTextRun value, label;
        };
        std::vector<Card> made;
        double h = 0;
        for (const auto& [label, value] : cards) {
            // The pair holds the label first, but the value is drawn on top with the label 3
            // points below it.
            Card c{f.text(PdfText::safe(value), 13, true, PdfColors::brand, cardW - 2 * pad),
                   f.text(PdfText::safe(label), 9, false, PdfColors::gray, cardW - 2 * pad)};
            // The tallest card sets the height of the whole row, so a wrapped label makes its
            // neighbours taller as well.
            h = std::max(h, 2 * pad + c.value.height + 3 + c.label.height);
            made.push_back(std::move(c));
        }
        PdfItem item;
        item.before = 8;
        item.after = 8;
        item.height = h;
        const bool rtl = f.rtl();
        item.draw = [made, h, cardW, rtl](cairo_t* cr, double x, double y) {
            for (int i = 0; i < int(made.size()); ++i) {
                const double cx = x + boxX(rtl, i, cardW, gap);
                fill(cr, PdfColors::brandSoft, cx, y, cardW, h, 8);
                pdfDrawText(cr, made[i].value, cx + pad, y + pad);
                pdfDrawText(cr, made[i].label, cx + pad, y + pad + made[i].value.height + 3);
            }
        };
        f.add(std::move(item));
    };
}

PdfBlock PdfKit::signatures(const QString& dateLabel, const QString& note,
                            const QList<std::pair<QString, QString>>& parties,
                            const QString& signatureLabel) const {
    return [dateLabel, note, parties, signatureLabel](PdfFlow& f) {
        const QString prepared = PdfText::prepareParagraph(note);
        if (!prepared.isEmpty()) {
            constexpr double pad = 10;
            // The note follows the direction of its own paragraphs, not the document's, and is set
            // with a line spacing of 1.6.
            auto t = f.text(prepared, 9.5, false, kInk, kWidth - 2 * pad, Align::Natural, 1.6);
            PdfItem item;
            item.before = 10;
            item.after = 16;
            item.keepWithNext = !parties.isEmpty();  // the note stays with the signatures
            item.height = t.height + 2 * pad;
            item.draw = [t, h = item.height](cairo_t* cr, double x, double y) {
                fill(cr, PdfColors::brandSoft, x, y, kWidth, h, 6);
                pdfDrawText(cr, t, x + pad, y + pad);
            };
            f.add(std::move(item));
        }
        // Checked only after the note, so a note without parties is still printed.
        if (parties.isEmpty()) return;

        constexpr double gap = 12, pad = 12, border = 0.6, rule = 0.8;
        const int n = int(parties.size());
        // Two parties get boxes of (523.28 - 12) / 2 = 255.64 points, with 231.64 inside the
        // padding.
        const double boxW = (kWidth - gap * (n - 1)) / n;
        const double inner = boxW - 2 * pad;
        struct Party {
            PdfTextRun title, name, date, signature;
        };
        std::vector<Party> made;
        double h = 0;
        for (const auto& [title, name] : parties) {
            Party p{f.text(PdfText::safe(title), 10.5, true, PdfColors::brand, inner),
                    f.text(PdfText::safe(name), 10, false, kInk, inner),
                    f.text(PdfText::safe(dateLabel), 9, false, PdfColors::gray, inner),
                    f.text(PdfText::safe(signatureLabel), 9, false, PdfColors::gray, inner)};
            // The same sequence of steps as in the drawing below, plus the padding at top and
            // bottom. The fixed parts add up to 88.6, so texts of 16, 15, 13 and 13 need a box
            // 145.6 high. The tallest party decides for all boxes.
            h = std::max(h, 2 * pad + p.title.height + 3 + p.name.height + 16 + p.date.height + 14 +
                                rule + 16 + p.signature.height + 14 + rule);
            made.push_back(std::move(p));
        }
        PdfItem item;
        item.before = 0;
        item.after = 6;
        item.height = h;
        const bool rtl = f.rtl();
        item.draw = [made, h, boxW, inner, rtl](cairo_t* cr, double x, double y) {
            // A signature line: its label, 14 points, then a full-width rule.
            auto signatureLine = [&](const PdfTextRun& label, double lx, double at) {
                pdfDrawText(cr, label, lx, at);
                at += label.height + 14;
                fill(cr, PdfColors::gray, lx, at, inner, rule);
                // Returns the y just below the rule, from which the caller goes on to the next
                // line.
                return at + rule;
            };
            for (int i = 0; i < int(made.size()); ++i) {
                const Party& p = made[i];
                // The first party stands on the start side: left in a left-to-right document,
                // right otherwise.
                const double bx = x + boxX(rtl, i, boxW, gap);
                // The border is stroked inside the box so that it keeps its width.
                pdfSetColor(cr, PdfColors::gray);
                cairo_set_line_width(cr, border);
                pdfRoundedRect(cr, bx + border / 2, y + border / 2, boxW - border, h - border, 6);
                cairo_stroke(cr);
                const double lx = bx + pad;
                double at = y + pad;
                pdfDrawText(cr, p.title, lx, at);
                at += p.title.height + 3;
                pdfDrawText(cr, p.name, lx, at);
                at += p.name.height + 16;
                at = signatureLine(p.date, lx, at) + 16;
                signatureLine(p.signature, lx, at);
            }
        };
        f.add(std::move(item));
    };
}
