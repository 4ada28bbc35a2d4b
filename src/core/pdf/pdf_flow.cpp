#include "pdf/pdf_flow.h"
#include "pdf/pdf_text.h"

#include <cairo-pdf.h>
#include <fontconfig/fontconfig.h>
#include <pango/pangofc-fontmap.h>

#include <QBuffer>
#include <QFile>
#include <QIODevice>
#include <QRegularExpression>
#include <QSaveFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>
#include <mutex>
#include <string>
#include <vector>

// ---- Fonts ----

// The bundled faces behind a private fontconfig set-up: the documents can never pick up a font
// that happens to be installed on the machine.
struct PdfFonts {
    QTemporaryDir dir;  // fontconfig and HarfBuzz read font files, not Qt resources
    PangoFontMap* map = nullptr;
    FcCharSet* coverage = nullptr;  // characters both faces can draw

    ~PdfFonts() {
        if (map) g_object_unref(map);
        if (coverage) FcCharSetDestroy(coverage);
    }

    static std::shared_ptr<PdfFonts> create();
};

namespace {

constexpr const char* kFamily = "Vazirmatn";
constexpr const char* kFaces[] = {"Vazirmatn-Regular.ttf", "Vazirmatn-Bold.ttf"};

}  // namespace

std::shared_ptr<PdfFonts> PdfFonts::create() {
    auto fonts = std::make_shared<PdfFonts>();
    if (!fonts->dir.isValid()) throw PdfError(QStringLiteral("no folder for the document fonts"));

    FcConfig* config = FcConfigCreate();
    if (!config) throw PdfError(QStringLiteral("cannot create a font configuration"));
    for (const char* face : kFaces) {
        const QString name = QString::fromLatin1(face);
        QFile in(QStringLiteral(":/fonts/") + name);
        const QString path = fonts->dir.filePath(name);
        QFile out(path);
        if (!in.open(QIODevice::ReadOnly) || !out.open(QIODevice::WriteOnly) ||
            out.write(in.readAll()) != in.size() || !out.flush()) {
            FcConfigDestroy(config);
            throw PdfError(QStringLiteral("document font %1 not available").arg(name));
        }
        out.close();
        const QByteArray local = QFile::encodeName(path);
        if (!FcConfigAppFontAddFile(config, reinterpret_cast<const FcChar8*>(local.constData()))) {
            FcConfigDestroy(config);
            throw PdfError(QStringLiteral("document font %1 cannot be read").arg(name));
        }
    }

    // Both faces of one family, and what they can draw together.
    FcFontSet* set = FcConfigGetFonts(config, FcSetApplication);
    int faces = 0;
    for (int i = 0; set && i < set->nfont; ++i) {
        FcChar8* family = nullptr;
        FcCharSet* chars = nullptr;
        if (FcPatternGetString(set->fonts[i], FC_FAMILY, 0, &family) != FcResultMatch ||
            qstrcmp(reinterpret_cast<const char*>(family), kFamily) != 0 ||
            FcPatternGetCharSet(set->fonts[i], FC_CHARSET, 0, &chars) != FcResultMatch)
            continue;
        ++faces;
        if (!fonts->coverage) {
            fonts->coverage = FcCharSetCopy(chars);
        } else {
            FcCharSet* both = FcCharSetIntersect(fonts->coverage, chars);
            FcCharSetDestroy(fonts->coverage);
            fonts->coverage = both;
        }
    }
    if (faces != 2 || !fonts->coverage) {
        FcConfigDestroy(config);
        throw PdfError(QStringLiteral("document fonts not recognised"));
    }

    fonts->map = pango_cairo_font_map_new_for_font_type(CAIRO_FONT_TYPE_FT);
    if (!fonts->map || !PANGO_IS_FC_FONT_MAP(fonts->map)) {
        FcConfigDestroy(config);
        throw PdfError(QStringLiteral("no fontconfig font map"));
    }
    pango_fc_font_map_set_config(PANGO_FC_FONT_MAP(fonts->map), config);
    FcConfigDestroy(config);  // the font map holds its own reference
    return fonts;
}

std::shared_ptr<PdfFonts> pdfFonts() {
    // Loaded once per process; a failed attempt is tried again on the next document.
    static std::mutex mutex;
    static std::shared_ptr<PdfFonts> fonts;
    const std::lock_guard lock(mutex);
    if (!fonts) fonts = PdfFonts::create();
    return fonts;
}

// ---- Drawing helpers ----

void pdfSetColor(cairo_t* cr, const QColor& color) {
    cairo_set_source_rgba(cr, color.redF(), color.greenF(), color.blueF(), color.alphaF());
}

namespace {

constexpr double fromPango(int units) { return double(units) / PANGO_SCALE; }

bool hasStrongDirection(const QString& text) {
    for (const char32_t u : text.toUcs4()) {
        const QChar::Direction d = QChar::direction(u);
        if (d == QChar::DirL || d == QChar::DirR || d == QChar::DirAL) return true;
    }
    return false;
}

// One run's glyphs with its source text, both in visual order. Pango hands Cairo a
// right-to-left run as backward clusters, and Cairo then writes its glyphs right to left, each
// one stepping back over the previous; poppler reads every such step as a word break in a short
// line ("ش نا سه"). Written left to right, with each cluster still carrying its own text, the
// run reads back whole.
void showRun(cairo_t* cr, const PangoGlyphItem* run, const char* text, double x, double y) {
    const PangoGlyphString* glyphs = run->glyphs;
    const PangoItem* item = run->item;
    const int count = glyphs->num_glyphs;
    if (count <= 0) return;
    const bool rtl = item->analysis.level % 2 == 1;

    std::vector<cairo_glyph_t> drawn;
    drawn.reserve(size_t(count));
    std::vector<cairo_text_cluster_t> clusters;
    std::string utf8;
    utf8.reserve(size_t(item->length));

    double pen = x;
    int i = 0;
    while (i < count) {
        // A cluster: the glyphs sharing one text offset, adjacent in a glyph string.
        const int start = glyphs->log_clusters[i];
        int next = i;
        int drawnHere = 0;
        for (; next < count && glyphs->log_clusters[next] == start; ++next) {
            const PangoGlyphInfo& g = glyphs->glyphs[next];
            // Empty glyphs (zero-width marks) and glyphs the bundled faces lack draw nothing;
            // their text still belongs to the cluster.
            if (g.glyph != PANGO_GLYPH_EMPTY && !(g.glyph & PANGO_GLYPH_UNKNOWN_FLAG)) {
                drawn.push_back({g.glyph, pen + fromPango(g.geometry.x_offset),
                                 y + fromPango(g.geometry.y_offset)});
                ++drawnHere;
            }
            pen += fromPango(g.geometry.width);
        }
        // The cluster's text ends where its logical successor starts: the glyph group before it
        // in a right-to-left run, the one after it otherwise.
        int end = item->length;
        if (rtl && i > 0) end = glyphs->log_clusters[i - 1];
        if (!rtl && next < count) end = glyphs->log_clusters[next];
        const int bytes = std::max(0, end - start);
        utf8.append(text + item->offset + start, size_t(bytes));
        if (bytes > 0 || drawnHere > 0) clusters.push_back({bytes, drawnHere});
        i = next;
    }

    cairo_scaled_font_t* font =
        pango_cairo_font_get_scaled_font(reinterpret_cast<PangoCairoFont*>(item->analysis.font));
    if (!font) return;
    cairo_set_scaled_font(cr, font);
    cairo_show_text_glyphs(cr, utf8.data(), int(utf8.size()), drawn.data(), int(drawn.size()),
                           clusters.data(), int(clusters.size()), cairo_text_cluster_flags_t(0));
}

}  // namespace

void pdfShowLine(cairo_t* cr, PangoLayoutLine* line) {
    double x = 0, y = 0;
    cairo_get_current_point(cr, &x, &y);
    const char* text = pango_layout_get_text(line->layout);
    for (GSList* r = line->runs; r; r = r->next) {
        const auto* run = static_cast<const PangoGlyphItem*>(r->data);
        showRun(cr, run, text, x, y - fromPango(run->y_offset));
        x += fromPango(pango_glyph_string_get_width(run->glyphs));
    }
}

void pdfDrawText(cairo_t* cr, const PdfTextRun& run, double x, double y) {
    if (!run.layout) return;
    pdfSetColor(cr, run.color);
    PangoLayoutIter* it = pango_layout_get_iter(run.layout.get());
    do {
        PangoRectangle logical;
        pango_layout_iter_get_line_extents(it, nullptr, &logical);
        cairo_move_to(cr, x + fromPango(logical.x), y + fromPango(pango_layout_iter_get_baseline(it)));
        pdfShowLine(cr, pango_layout_iter_get_line_readonly(it));
    } while (pango_layout_iter_next_line(it));
    pango_layout_iter_free(it);
}

void pdfRoundedRect(cairo_t* cr, double x, double y, double w, double h, double radius) {
    const double r = std::max(0.0, std::min({radius, w / 2, h / 2}));
    cairo_new_sub_path(cr);
    cairo_arc(cr, x + w - r, y + r, r, -M_PI / 2, 0);
    cairo_arc(cr, x + w - r, y + h - r, r, 0, M_PI / 2);
    cairo_arc(cr, x + r, y + h - r, r, M_PI / 2, M_PI);
    cairo_arc(cr, x + r, y + r, r, M_PI, 3 * M_PI / 2);
    cairo_close_path(cr);
}

// ---- Flow ----

namespace {
constexpr double kFooterGap = 12;
constexpr double kFooterSize = 8.5;

}  // namespace

PdfFlow::PdfFlow(std::shared_ptr<PdfFonts> fonts, bool rtl, const QString& language)
    : fonts_(std::move(fonts)), rtl_(rtl), language_(language) {
    context_ = pango_font_map_create_context(fonts_->map);
    // One user-space unit is one point, and nothing is snapped to a device grid: the PDF is
    // printed and zoomed at any scale.
    pango_cairo_context_set_resolution(context_, 72);
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
    pango_cairo_context_set_font_options(context_, options);
    cairo_font_options_destroy(options);
    pango_context_set_round_glyph_positions(context_, FALSE);
    pango_context_set_base_dir(context_, rtl ? PANGO_DIRECTION_RTL : PANGO_DIRECTION_LTR);
    pango_context_set_language(context_, pango_language_from_string(language.toUtf8().constData()));
}

PdfFlow::~PdfFlow() {
    for (auto& [key, desc] : fontCache_) pango_font_description_free(desc);
    g_object_unref(context_);
}

PangoFontDescription* PdfFlow::font(double size, bool bold) const {
    const int units = int(std::lround(size * PANGO_SCALE));
    auto& slot = fontCache_[{units, bold}];
    if (!slot) {
        slot = pango_font_description_new();
        pango_font_description_set_family_static(slot, kFamily);
        pango_font_description_set_weight(slot, bold ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
        pango_font_description_set_size(slot, units);
    }
    return slot;
}

PdfTextRun PdfFlow::text(const QString& text, double size, bool bold, const QColor& color,
                         double width, Align align, double lineSpacing) const {
    // A character neither face has would print as an empty box: leave it out.
    QString shown;
    shown.reserve(text.size());
    for (const char32_t u : text.toUcs4()) {
        if (u == '\n' || u == '\t' || FcCharSetHasChar(fonts_->coverage, u))
            shown.append(QString::fromUcs4(&u, 1));
    }
    shown = PdfText::isolateCodes(shown);
    // A narrow cell may wrap a word kept apart by a non-joiner ("پرداخت‌شده") at the
    // non-joiner, as it would at the blank that once stood there, rather than between two letters.
    shown.replace(QChar(0x200C), QStringLiteral("\u200C\u200B"));
    const bool ownDirection = hasStrongDirection(shown);
    // In a right-to-left document a text without a single letter (a signed amount, a range of
    // numbers) would put its sign on the far side of the digits; it keeps the left-to-right
    // order the screen shows it in.
    if (rtl_ && !ownDirection) shown.prepend(QChar(0x200E));
    const QByteArray utf8 = shown.toUtf8();

    PdfTextRun run;
    run.layout =
        PdfLayoutPtr(pango_layout_new(context_), [](PangoLayout* l) { g_object_unref(l); });
    PangoLayout* layout = run.layout.get();
    // Each paragraph reads in the direction of its own first strong character, as on screen (a
    // Latin title in a Persian document keeps its quotes where they belong). Pango then swaps
    // left and right for a paragraph against the document's direction, so a block placed by
    // the document (a cell, a heading) is aligned against that swap and keeps the document's
    // edge; a Natural paragraph keeps the swap and starts at its own edge.
    pango_layout_set_auto_dir(layout, TRUE);
    pango_layout_set_font_description(layout, font(size, bold));
    if (width > 0) {
        pango_layout_set_width(layout, int(width * PANGO_SCALE));
        pango_layout_set_wrap(layout, PANGO_WRAP_WORD_CHAR);
    }
    PangoAlignment a = PANGO_ALIGN_CENTER;
    if (align != Align::Center) {
        bool right = (align == Align::End) != rtl_;
        // A text without a letter of its own (an amount) stands at the document's edge.
        const bool natural = align == Align::Natural && ownDirection;
        if (!natural && PdfText::firstStrongRtl(shown).value_or(rtl_) != rtl_) right = !right;
        a = right ? PANGO_ALIGN_RIGHT : PANGO_ALIGN_LEFT;
    }
    pango_layout_set_alignment(layout, a);
    if (lineSpacing > 0) pango_layout_set_line_spacing(layout, float(lineSpacing));
    pango_layout_set_text(layout, utf8.constData(), int(utf8.size()));

    PangoRectangle logical;
    pango_layout_get_extents(layout, nullptr, &logical);
    run.color = color;
    run.width = fromPango(logical.width);
    run.height = fromPango(logical.height);
    run.baseline = fromPango(pango_layout_get_baseline(layout));
    return run;
}

PdfDocument PdfFlow::finish() {
    auto data = std::make_shared<PdfDocument::Data>();
    data->fonts = fonts_;
    data->title = title_;
    data->language = language_;
    data->created = QDateTime::currentDateTime();

    const double top = PdfKit::kMarginTop;
    const double bottom = PdfKit::contentBottom();
    data->pages.emplace_back();
    double y = top;
    bool empty = true;     // nothing on the current page yet
    double lastAfter = 0;  // space the previous piece wants below it
    auto newPage = [&] {
        data->pages.emplace_back();
        y = top;
        empty = true;
        lastAfter = 0;
    };
    auto place = [&](const PdfItemPtr& item) {
        if (!empty) y += lastAfter + item->before;
        data->pages.back().push_back({item, y});
        y += item->height;
        lastAfter = item->after;
        empty = false;
    };
    // The height needed from the current position for `item` and the pieces it keeps with.
    auto needed = [&](size_t i) {
        double h = 0;
        bool first = true;
        for (size_t j = i; j < items_.size(); ++j) {
            const PdfItem& it = *items_[j];
            h += (first ? (empty ? 0 : lastAfter + it.before) : it.before) + it.height;
            if (!first) h += items_[j - 1]->after;
            first = false;
            if (!it.keepWithNext) break;
        }
        return h;
    };

    for (size_t i = 0; i < items_.size(); ++i) {
        const PdfItemPtr& item = items_[i];
        if (!empty && y + needed(i) > bottom + 0.01) {
            newPage();
            if (item->repeatHeader) place(item->repeatHeader);
        }
        place(item);
    }

    // The footer: "Zelvant — page/pages", centred below the content. Latin, so it keeps its
    // own left-to-right order on a Persian page.
    const int count = int(data->pages.size());
    for (int p = 0; p < count; ++p) {
        PdfTextRun footer =
            text(QStringLiteral("Zelvant \u2014 %1/%2").arg(p + 1).arg(count), kFooterSize, false,
                 PdfColors::gray, PdfKit::contentWidth(), Align::Center);
        pango_layout_set_auto_dir(footer.layout.get(), TRUE);
        data->footers.push_back(std::move(footer));
    }
    return PdfDocument(std::move(data));
}

// ---- Document ----

PdfDocument::PdfDocument(std::shared_ptr<const Data> data) : d_(std::move(data)) {}
PdfDocument::PdfDocument(PdfDocument&&) noexcept = default;
PdfDocument& PdfDocument::operator=(PdfDocument&&) noexcept = default;
PdfDocument::~PdfDocument() = default;

int PdfDocument::pageCount() const {
    return int(d_->pages.size());
}

namespace {

cairo_status_t appendTo(void* closure, const unsigned char* data, unsigned int length) {
    static_cast<QByteArray*>(closure)->append(reinterpret_cast<const char*>(data), length);
    return CAIRO_STATUS_SUCCESS;
}

void setMetadata(cairo_surface_t* surface, cairo_pdf_metadata_t key, const QString& value) {
    cairo_pdf_surface_set_metadata(surface, key, value.toUtf8().constData());
}

QByteArray render(const PdfDocument::Data& d) {
    QByteArray out;
    cairo_surface_t* surface = cairo_pdf_surface_create_for_stream(
        appendTo, &out, PdfKit::kPageWidth, PdfKit::kPageHeight);
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        const QString why =
            QString::fromUtf8(cairo_status_to_string(cairo_surface_status(surface)));
        cairo_surface_destroy(surface);
        throw PdfError(QStringLiteral("cannot start the PDF: %1").arg(why));
    }
    setMetadata(surface, CAIRO_PDF_METADATA_TITLE,
                d.title.isEmpty() ? QStringLiteral("Zelvant") : d.title);
    setMetadata(surface, CAIRO_PDF_METADATA_AUTHOR, QStringLiteral("Zelvant"));
    setMetadata(surface, CAIRO_PDF_METADATA_CREATOR, QStringLiteral("Zelvant"));
    setMetadata(surface, CAIRO_PDF_METADATA_CREATE_DATE,
                d.created.toOffsetFromUtc(d.created.offsetFromUtc()).toString(Qt::ISODate));

    cairo_t* cr = cairo_create(surface);
    const double footerY = PdfKit::contentBottom() + kFooterGap;
    for (size_t p = 0; p < d.pages.size(); ++p) {
        for (const auto& placed : d.pages[p]) {
            cairo_save(cr);
            placed.item->draw(cr, PdfKit::kMarginSide, placed.y);
            cairo_restore(cr);
        }
        pdfDrawText(cr, d.footers[p], PdfKit::kMarginSide, footerY);
        cairo_show_page(cr);
    }
    const cairo_status_t drawn = cairo_status(cr);
    cairo_destroy(cr);
    cairo_surface_finish(surface);
    const cairo_status_t finished = cairo_surface_status(surface);
    cairo_surface_destroy(surface);
    if (drawn != CAIRO_STATUS_SUCCESS || finished != CAIRO_STATUS_SUCCESS)
        throw PdfError(QStringLiteral("cannot draw the PDF: %1")
                           .arg(QString::fromUtf8(cairo_status_to_string(
                               drawn != CAIRO_STATUS_SUCCESS ? drawn : finished))));
    return pdfWithLanguage(out, d.language);
}

}  // namespace

int PdfDocument::write(QIODevice* device) const {
    const QByteArray pdf = render(*d_);
    if (!device || device->write(pdf) != pdf.size())
        throw PdfError(QStringLiteral("cannot write the PDF: %1")
                           .arg(device ? device->errorString() : QStringLiteral("no device")));
    return pageCount();
}

QByteArray PdfDocument::bytes() const {
    return render(*d_);
}

void PdfDocument::save(const QString& path) const {
    const QByteArray pdf = render(*d_);
    // Written whole or not at all: an interrupted save leaves no half file behind.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(pdf) != pdf.size() || !file.commit())
        throw PdfError(QStringLiteral("cannot write %1: %2").arg(path, file.errorString()));
}

// ---- Language ----

QByteArray pdfWithLanguage(const QByteArray& pdf, const QString& language) {
    // The last trailer names the catalog; its object is rewritten with /Lang and appended with a
    // cross-reference section of its own that points back to the previous one.
    static const QRegularExpression tagRe(QStringLiteral("^[A-Za-z]{1,8}(-[A-Za-z0-9]{1,8})*$"));
    if (!tagRe.match(language).hasMatch())
        throw PdfError(QStringLiteral("not a language tag: %1").arg(language));
    const qsizetype trailerAt = pdf.lastIndexOf("trailer");
    const qsizetype startAt = pdf.lastIndexOf("startxref");
    if (trailerAt < 0 || startAt < trailerAt) throw PdfError(QStringLiteral("PDF has no trailer"));
    const QString trailer = QString::fromLatin1(pdf.mid(trailerAt, startAt - trailerAt));
    const auto root =
        QRegularExpression(QStringLiteral("/Root\\s+(\\d+)\\s+(\\d+)\\s+R")).match(trailer);
    const auto size = QRegularExpression(QStringLiteral("/Size\\s+(\\d+)")).match(trailer);
    const auto info =
        QRegularExpression(QStringLiteral("/Info\\s+\\d+\\s+\\d+\\s+R")).match(trailer);
    const auto prev = QRegularExpression(QStringLiteral("startxref\\s+(\\d+)"))
                          .match(QString::fromLatin1(pdf.mid(startAt)));
    if (!root.hasMatch() || !size.hasMatch() || !prev.hasMatch())
        throw PdfError(QStringLiteral("PDF trailer not understood"));

    const QByteArray objHead =
        root.captured(1).toLatin1() + ' ' + root.captured(2).toLatin1() + " obj";
    qsizetype objAt = -1;
    for (qsizetype from = 0;;) {
        const qsizetype at = pdf.indexOf(objHead, from);
        if (at < 0) break;
        if (at == 0 || pdf.at(at - 1) == '\n' || pdf.at(at - 1) == '\r') objAt = at;
        from = at + 1;
    }
    const qsizetype dictAt = objAt < 0 ? -1 : pdf.indexOf("<<", objAt);
    const qsizetype endAt = objAt < 0 ? -1 : pdf.indexOf("endobj", objAt);
    if (dictAt < 0 || endAt < dictAt) throw PdfError(QStringLiteral("PDF catalog not found"));
    QByteArray catalog = pdf.mid(objAt, endAt - objAt);
    catalog.insert(dictAt - objAt + 2, " /Lang (" + language.toLatin1() + ")");

    QByteArray out = pdf;
    if (!out.endsWith('\n')) out.append('\n');
    const qsizetype catalogOffset = out.size();
    out += catalog + "endobj\n";
    const qsizetype xrefOffset = out.size();
    out += "xref\n0 1\n0000000000 65535 f \n" + root.captured(1).toLatin1() + " 1\n" +
           QByteArray::number(catalogOffset).rightJustified(10, '0') + ' ' +
           root.captured(2).toLatin1().rightJustified(5, '0') + " n \n";
    out += "trailer\n<< /Size " + size.captured(1).toLatin1() + " /Root " +
           root.captured(1).toLatin1() + ' ' + root.captured(2).toLatin1() + " R " +
           (info.hasMatch() ? info.captured(0).toLatin1() + ' ' : QByteArray()) + "/Prev " +
           prev.captured(1).toLatin1() + " >>\nstartxref\n" + QByteArray::number(xrefOffset) +
           "\n%%EOF\n";
    return out;
}
