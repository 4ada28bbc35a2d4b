#pragma once

// The page flow behind PdfKit: text set with Pango (HarfBuzz shaping, bidi, line breaking) in
// the bundled fonts only, pieces stacked onto A4 pages, pages drawn on a Cairo PDF surface.
// Private to the kit; nothing outside src/core/pdf includes it.

#include "pdf/pdf_kit.h"

#include <pango/pangocairo.h>

#include <QDateTime>

#include <functional>
#include <map>
#include <memory>
#include <vector>

using PdfLayoutPtr = std::shared_ptr<PangoLayout>;

// One set of text, laid out once and drawn on every page that shows it.
struct PdfTextRun {
    PdfLayoutPtr layout;
    QColor color;
    double width = 0;  // logical extent, points
    double height = 0;
    double baseline = 0;  // from the top of the layout
};

// One unbreakable piece of a page: its height, the space it wants around it, and how it draws
// itself with its top-left corner at (x, y).
struct PdfItem {
    double before = 0;
    double after = 0;
    double height = 0;
    // Never left alone at the bottom of a page: titles and table headers go with what follows.
    bool keepWithNext = false;
    // A table's header row, drawn again at the top of every page the table continues onto.
    std::shared_ptr<const PdfItem> repeatHeader;
    std::function<void(cairo_t*, double x, double y)> draw;
};
using PdfItemPtr = std::shared_ptr<const PdfItem>;

// The bundled fonts, loaded once per process. Throws PdfError.
std::shared_ptr<PdfFonts> pdfFonts();

class PdfFlow {
public:
    PdfFlow(std::shared_ptr<PdfFonts> fonts, bool rtl, const QString& language);
    ~PdfFlow();
    PdfFlow(const PdfFlow&) = delete;
    PdfFlow& operator=(const PdfFlow&) = delete;

    bool rtl() const { return rtl_; }

    // Start and End are the document's edges whatever the text's own direction; Natural is the
    // start edge of each paragraph's own direction (notes, free text).
    enum class Align { Start, End, Center, Natural };
    // Sets `text` (filtered down to what the fonts can draw) at `size` points, wrapped at `width`
    // points (no wrapping when width <= 0).
    PdfTextRun text(const QString& text, double size, bool bold, const QColor& color, double width,
                    Align align = Align::Start, double lineSpacing = 0) const;

    void add(PdfItem item) { items_.push_back(std::make_shared<PdfItem>(std::move(item))); }
    void add(PdfItemPtr item) { items_.push_back(std::move(item)); }
    // The document's title for its metadata: the first one offered wins.
    void offerTitle(const QString& title) {
        if (title_.isEmpty()) title_ = title;
    }

    // Breaks the pieces into pages and freezes the result.
    PdfDocument finish();

private:
    PangoFontDescription* font(double size, bool bold) const;

    std::shared_ptr<PdfFonts> fonts_;
    bool rtl_;
    QString language_;
    PangoContext* context_ = nullptr;
    mutable std::map<std::pair<int, bool>, PangoFontDescription*> fontCache_;
    std::vector<PdfItemPtr> items_;
    QString title_;
};

// Draws a run with its top-left corner at (x, y).
void pdfDrawText(cairo_t* cr, const PdfTextRun& run, double x, double y);
// One laid-out line with its baseline at the current point.
void pdfShowLine(cairo_t* cr, PangoLayoutLine* line);
void pdfSetColor(cairo_t* cr, const QColor& color);
void pdfRoundedRect(cairo_t* cr, double x, double y, double w, double h, double radius);

// Everything needed to render the pages again and again.
struct PdfDocument::Data {
    struct Placed {
        PdfItemPtr item;
        double y;
    };
    std::vector<std::vector<Placed>> pages;
    std::vector<PdfTextRun> footers;  // one per page
    std::shared_ptr<PdfFonts> fonts;  // the layouts' fonts stay loaded while the document lives
    QString title;
    QString language;
    QDateTime created;
};

// Adds /Lang to the catalog of a finished PDF as an incremental update (the PDF surface has no
// way to set it). Throws PdfError when the file's trailer cannot be read.
QByteArray pdfWithLanguage(const QByteArray& pdf, const QString& language);
