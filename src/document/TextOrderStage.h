#pragma once

// The one place a conversion gets its reading-order step: text stored in
// display order is put back in reading order on its way to the output.

#include "DocumentDetect.h"
#include "ReadingOrderDetect.h"
#include "StandardPages.h"
#include "TextStage.h"

#include <memory>
#include <optional>
#include <string_view>

namespace zelmora {

// The stage for Order: none for reading order.
std::unique_ptr<TextStage> OrderStage(TargetEncoding To, TextOrder Order);

// The order of a detected file, from the sample its detection read, in Page
// when given, else in the page its detection named, or in the page named
// from the sample's lines turned round where that reading is in display
// order (letters in display order can pass for another page). A table is
// in reading order: its fields are converted as they stand.
struct DocumentOrder {
    OrderDetection Order;
    SourcePage Page = SourcePage::Windows;   // the page the order was judged in
    double PageConfidence = 0;
};
DocumentOrder DetectDocumentOrder(const DocumentDetection& Detected, std::optional<SourcePage> Page = std::nullopt);

// False where this build cannot reorder (the web page's, without ICU).
bool CanReorder();

// "logical", "visual" (any letter case); nothing for another word.
std::optional<TextOrder> TextOrderFromName(std::string_view Name);
std::string_view NameOf(TextOrder Order);

} // namespace zelmora
