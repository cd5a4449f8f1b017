/*
 * Connects reading-order detection to conversion. OrderStage returns a visual-order stage only in
 * builds with ZELMORA_VISUAL_ORDER, and only when asked for visual order. DetectDocumentOrder
 * judges the order of a detected file's sample. It may switch the page when reversing each line
 * makes the code-page detector prefer another page in which the sample reads as visual. The
 * remaining functions map order names both ways.
 */
#include "TextOrderStage.h"

#if ZELMORA_VISUAL_ORDER
#include "VisualOrder.h"
#endif

#include <algorithm>
#include <vector>
#include <cctype>
#include <string>

namespace zelmora {

std::unique_ptr<TextStage> OrderStage(TargetEncoding To, TextOrder Order)
{
#if ZELMORA_VISUAL_ORDER
    if (Order == TextOrder::Visual)
        return std::make_unique<VisualOrderStage>(To);
#else
    (void)To;
    (void)Order;
#endif
    return nullptr;
}

DocumentOrder DetectDocumentOrder(const DocumentDetection& Detected, std::optional<SourcePage> Page)
{
    DocumentOrder result;
    // A page given by the caller overrides detection and counts with confidence 1.0.
    result.Page = Page.value_or(Detected.Found.Best);
    result.PageConfidence = Page ? 1.0 : Detected.Found.Confidence;
    // Tables and failed detections keep the default order and page confidence.
    if (Detected.Table || !Detected.Ok())
        return result;
    result.Order = DetectTextOrder(Detected.Sample, result.Page);
    // The second look is skipped when the page was given, when the order is already visual, or for
    // UTF-8 and UTF-16, whose characters span several bytes and cannot be reversed byte by byte.
    if (Page || result.Order.Order == TextOrder::Visual || result.Page == SourcePage::Utf8 || result.Page == SourcePage::Utf16)
        return result;
    // Each line's bytes turned round, as a single-byte page's text in
    // display order reads in reading order.
    std::vector<std::uint8_t> turned(Detected.Sample);
    // Reversal stops before '\n' and before a '\r' just ahead of it, so "ab\r\n" becomes "ba\r\n".
    // A last line with no newline is reversed as well.
    for (auto begin = turned.begin(); begin != turned.end();) {
        auto end = std::find(begin, turned.end(), '\n');
        auto last = end;
        if (last != begin && last[-1] == '\r')
            --last;
        std::reverse(begin, last);
        begin = end == turned.end() ? end : end + 1;
    }
    const Detection again = DetectCodePage(turned);
    // The reversed text points to the same page, so there is no other reading to try.
    if (again.Best == result.Page)
        return result;
    const OrderDetection there = DetectTextOrder(Detected.Sample, again.Best);
    // The other page is adopted only if the original sample reads as visual in it; otherwise the
    // first judgement stands.
    if (there.Order == TextOrder::Visual) {
        result.Order = there;
        result.Page = again.Best;
        result.PageConfidence = again.Confidence;
    }
    return result;
}

bool CanReorder()
{
#if ZELMORA_VISUAL_ORDER
    return true;
#else
    return false;
#endif
}

std::optional<TextOrder> TextOrderFromName(std::string_view Name)
{
    std::string lower(Name);
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (lower == "logical")
        return TextOrder::Logical;
    if (lower == "visual")
        return TextOrder::Visual;
    return std::nullopt;
}

std::string_view NameOf(TextOrder Order)
{
    // Any value other than Visual is named "logical".
    return Order == TextOrder::Visual ? "visual" : "logical";
}

} // namespace zelmora
