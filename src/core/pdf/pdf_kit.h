#pragma once

#include "pdf/pdf_text.h"

#include <QColor>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <utility>

class QIODevice;
class PdfFlow;
struct PdfFonts;

// Font loading, layout, rendering and saving failures of a document.
class PdfError : public std::runtime_error {
public:
    explicit PdfError(const QString& message) : std::runtime_error(message.toStdString()) {}
};

namespace PdfColors {
inline const QColor brand{0xD9, 0x04, 0x29};
inline const QColor brandSoft{0xFD, 0xE8, 0xEC};
inline const QColor inkSoft{0xF5, 0xF6, 0xFA};
inline const QColor gray{0x6B, 0x72, 0x80};
inline const QColor ink{0x11, 0x11, 0x11};
inline const QColor success{0x12, 0x92, 0x4F};
}  // namespace PdfColors

// A column's width in a table: fixed in points, or a share of what the fixed columns leave.
struct PdfColumnWidth {
    enum class Kind { Fixed, Flex };
    Kind kind = Kind::Flex;
    double value = 1;
    static PdfColumnWidth fixed(double points) { return {Kind::Fixed, points}; }
    static PdfColumnWidth flex(double share = 1) { return {Kind::Flex, share}; }
};

// (data row index, logical column index) -> text colour of that cell, or nothing.
using PdfCellColor = std::function<std::optional<QColor>(int row, int column)>;

// One piece of a document; appends itself to the page flow.
using PdfBlock = std::function<void(PdfFlow&)>;

// A laid-out and paginated document, ready to be rendered into PDF as often as needed.
class PdfDocument {
public:
    PdfDocument(PdfDocument&&) noexcept;
    PdfDocument& operator=(PdfDocument&&) noexcept;
    ~PdfDocument();

    int pageCount() const;
    // Writes the PDF; returns the page count. Throws PdfError.
    int write(QIODevice* device) const;
    QByteArray bytes() const;
    void save(const QString& path) const;

    struct Data;

private:
    friend class PdfFlow;
    explicit PdfDocument(std::shared_ptr<const Data> data);
    std::shared_ptr<const Data> d_;
};

// How a finished document reaches the user: the save dialog (nothing when cancelled) and the
// system's viewer. Tests pass their own so that no dialog ever opens.
struct PdfShareHooks {
    std::function<std::optional<QString>(const QString& suggestedName)> chooseSavePath;
    std::function<void(const QString& path)> open;
};

// Builds every printed document of the program with one set of fonts, colours, direction,
// page layout, footer and text cleaning. Callers put the blocks together in their own order.
class PdfKit {
public:
    // Loads the two bundled Vazirmatn faces. `language` is the document's language tag for
    // its metadata and shaping; empty means "fa" for a right-to-left document, "en" otherwise.
    // Throws PdfError when a font cannot be loaded.
    static PdfKit load(bool rtl, const QString& language = {});

    bool rtl() const { return rtl_; }
    QString language() const { return language_; }

    PdfDocument document(const std::function<QList<PdfBlock>()>& build) const;
    // Saves the document where the user chooses and opens it; false when the dialog was
    // cancelled. Throws PdfError on failure.
    static bool share(const PdfDocument& document, const QString& fileName,
                      const PdfShareHooks& hooks);

    PdfBlock header(const QString& title, const QStringList& lines) const;
    PdfBlock sectionTitle(const QString& text) const;
    PdfBlock subsectionTitle(const QString& text) const;
    PdfBlock paragraph(const QString& text) const;
    // One short text (wrapped at the page width) in its own size and colour; a label or an item.
    PdfBlock line(const QString& text, double size, const QColor& color, double before = 0) const;
    // The same as a label of what follows ("Note", "Items"): never left alone at a page's foot.
    PdfBlock caption(const QString& text, double size, const QColor& color,
                     double before = 0) const;
    // Empty space between blocks.
    PdfBlock gap(double points) const;
    PdfBlock table(const QString& emptyText, const QStringList& headers,
                   const QList<QStringList>& rows, const QMap<int, PdfColumnWidth>& widths = {},
                   const PdfCellColor& cellColor = {}) const;
    PdfBlock totalsBox(const QList<std::pair<QString, QString>>& rows,
                       const QString& emphasisLabel = {}) const;
    PdfBlock summaryCards(const QList<std::pair<QString, QString>>& cards) const;
    PdfBlock signatures(const QString& dateLabel, const QString& note,
                        const QList<std::pair<QString, QString>>& parties,
                        const QString& signatureLabel) const;

    static QString safe(const QString& text) { return PdfText::safe(text); }
    static QString fileNamePart(const QString& text, const QString& fallback) {
        return PdfText::fileNamePart(text, fallback);
    }

    // The page, in points.
    static constexpr double kPageWidth = 595.28;
    static constexpr double kPageHeight = 841.89;
    static constexpr double kMarginSide = 36;
    static constexpr double kMarginTop = 36;
    static constexpr double kMarginBottom = 42;
    static constexpr double contentWidth() { return kPageWidth - 2 * kMarginSide; }
    static constexpr double contentBottom() { return kPageHeight - kMarginBottom; }

private:
    PdfBlock textLine(const QString& text, double size, const QColor& color, double before,
                      bool keep) const;
    PdfKit(bool rtl, QString language, std::shared_ptr<PdfFonts> fonts)
        : rtl_(rtl), language_(std::move(language)), fonts_(std::move(fonts)) {}
    bool rtl_;
    QString language_;
    std::shared_ptr<PdfFonts> fonts_;
};
