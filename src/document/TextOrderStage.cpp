#include "TextOrderStage.h"

#if ZELMORA_VISUAL_ORDER
#include "VisualOrder.h"
#endif

#include <algorithm>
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

OrderDetection DetectDocumentOrder(const DocumentDetection& Detected, std::optional<SourcePage> Page)
{
    if (Detected.Table || !Detected.Ok())
        return {};
    return DetectTextOrder(Detected.Sample, Page.value_or(Detected.Found.Best));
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
    return Order == TextOrder::Visual ? "visual" : "logical";
}

} // namespace zelmora
