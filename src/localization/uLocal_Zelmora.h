#pragma once

// The string table: every text the windows, menus and messages show, by id,
// in the interface language in force (English or Arabic).

#include <QString>

#include <array>
#include <cstdint>

class QWidget;

namespace zelmora {

// One entry of the table. Slots without an entry hold Id 0 and empty strings.
struct TLocalStrings {
    std::int32_t Id = 0;
    QString Key;   // descriptive name, the same in both languages; never shown
    QString Text;  // the text in the current language
};

inline constexpr int LocalStringsCount = 1001;

// The table, slots 0..1000. The loaders write the slots at the front; the
// rest keep Id 0, so a lookup of id 0 gives the empty text.
extern std::array<TLocalStrings, LocalStringsCount> LocalStrings;

// 0: English, 1: Arabic.
extern std::uint8_t CurrentLanguage;

// Number of slots the loaders write (0 .. LoadedStringsCount - 1).
inline constexpr int LoadedStringsCount = 73;

// Gives dest the text of id; leaves dest as it was when the table has no such id.
void GetLocalString(std::int32_t id, QString& dest);

// Set CurrentLanguage and rewrite the loaded slots with that language's texts.
void LoadEnglishStrings();
void LoadArabicStrings();

// Writes the texts of a window and of every component it owns from the table,
// by their Tags: the window's caption (its Tag, 0 included), then, from the
// last component to the first, windows, menu items, labels and buttons with a
// Tag above 0; status bars get their message cleared. Changes no layout and no
// reading direction.
void TranslateForm(QWidget* form);

// Mirrors the layout of a window once more (every call mirrors it again), sets
// its reading direction from the table (id 102: "1" right to left) and
// translates it. The window's menus take its reading direction too.
void LocalizeForm(QWidget* form);

// Translates a dialog laid out by Qt's layouts (the Find dialog) and sets its
// reading direction from the table; its layouts mirror it.
void LocalizeDialog(QWidget* dialog);

// LocalizeForm on the main window, the go-to dialog and the About box, in that
// order (the windows named "frmMain", "frmGoTo" and "frmAbout"), then
// LocalizeDialog on the Find dialog ("dlgFind"); a window that does not exist
// is skipped.
void LocalizeForms();

} // namespace zelmora
