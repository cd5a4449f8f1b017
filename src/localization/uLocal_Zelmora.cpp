/*
 * Keeps the string table that window texts come from, and applies it to windows. The loaders fill
 * the front slots of LocalStrings from the built-in Entries table in English or Arabic, swap Qt's
 * own Arabic translation in or out, and compose the captions that carry the product name.
 * GetLocalString then finds texts by id. TranslateForm writes captions from the components' Tags,
 * LocalizeForm and LocalizeDialog add mirroring and reading direction, and LocalizeForms runs them
 * over the named top-level windows. Translation reads the table as it stands, so a window shows a
 * new language only after a load and a fresh translation.
 */
#include "uLocal_Zelmora.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QLibraryInfo>
#include <QMenu>
#include <QStatusBar>
#include <QTranslator>

#include "Components.h"
#include "Mirroring.h"
#include "Tag.h"

namespace zelmora {

// Defined above EnglishAtStart so that, during this file's static initialization, the array is
// built before the English load writes into it.
std::array<TLocalStrings, LocalStringsCount> LocalStrings;
// Set by LoadStrings before the slots are rewritten; the loaders here pass only 0 and 1.
std::uint8_t CurrentLanguage = 0;

namespace {

// One built-in row: its id and key go into every load, and LoadStrings picks the text pointer by
// language (1 takes arabic, any other value english).
struct Entry {
    std::int32_t id;
    const char16_t* key;
    const char16_t* english;  // nullptr: composed when the table is loaded
    const char16_t* arabic;
};

// The lookup of this id while loading finds the current text only because its row is first in
// Entries, so its slot is written before the two composed rows.
constexpr std::int32_t ApplicationNameId = 101;
constexpr std::int32_t RightToLeftId = 102;
constexpr std::int32_t MainFormCaptionId = 120;
// Its text keeps a trailing blank so that the appended product name reads as "About Zelmora".
constexpr std::int32_t AboutId = 20601;

// The entries in slot order; the same ids and keys in both languages.
// Id 120 copies the product name (id 101); id 20601 appends it to its text.
constexpr Entry Entries[] = {
    {101, u"ApplicationName", u"Zelmora", u"Zelmora"},
    {102, u"RightToLeft", u"0", u"1"},
    {103, u"Verunak", u"Olvenar Verunak", u"Olvenar Verunak"},
    {104, u"CurVersion", u"Version " ZELMORA_VERSION, u"إصدارة " ZELMORA_VERSION},
    {106, u"Description", u"Text converter program. Converts text files from many Arabic code pages to windows (Arabic) code page.", u"برنامج محوّل نصوص. تحويل الملفات النصية من صفحات ترميز عربية مختلفة إلى نظام تعريب ويندوز"},
    {120, u"MainFormCaption", nullptr, nullptr},
    {121, u"GotoFormCaption", u"Goto line", u"انتقال لسطر"},
    {10103, u"Ok", u"&Ok", u"موافق&"},
    {10104, u"Cancel", u"&Cancel", u"إل&غاء الأمر"},
    {501, u"MsgFileTooLarge", u"The file is too large.| only portion of the file will be displayed; still you can convert and save the whole file.", u"الملف كبير جدا.| سيتم عرض جزءا منه فقط ؛  ومع ذلك يمكن تحويل وحفظ الملف بالكامل."},
    {502, u"MsgCannotfind", u"Cannot find", u"لم يتم ايجاد"},
    {503, u"MsgCannotfindFile", u"Cannot find the file", u"لم يتم ايجاد الملف"},
    {10201, u"ShortLine", u"Ln", u"سطر"},
    {10202, u"ShortColumn", u"Col", u"عمد"},
    {10203, u"CodePage", u"Code Page:", u"صفحة الترميز:"},
    {10204, u"LineNumber", u"Line Number:", u"رقم السطر:"},
    {20100, u"File", u"File", u"ملف"},
    {20101, u"Open", u"Open", u"فتح"},
    {20102, u"SaveAs", u"Save As...", u"حفظ بإسم..."},
    {20103, u"Exit", u"Exit", u"خروج"},
    {20200, u"Edit", u"Edit", u"تحرير"},
    {20201, u"Copy", u"Copy", u"نسخ"},
    {20202, u"Find", u"Find", u"بحث"},
    {20203, u"FindNext", u"Find Next", u"بحث تالي"},
    {20204, u"Goto", u"Goto...", u"إنتقال إلى..."},
    {20205, u"SelectAll", u"Select All", u"اختيار الكل"},
    {20300, u"[Format", u"Format", u"شكل"},
    {20301, u"[Wordwrap", u"Word Wrap", u"إلتفاف النصّ"},
    {20302, u"[Font", u"Font...", u"خطّ..."},
    {20400, u"View", u"View", u"عرض"},
    {20401, u"Statusbar", u"Status Bar", u"شريط الحالة"},
    {20500, u"Language", u"Language", u"اللغة"},
    {20600, u"Help", u"Help", u"مساعدة"},
    {20601, u"About", u"About ", u"عن "},
    {504, u"MsgCannotSaveFile", u"Cannot save the file", u"تعذر حفظ الملف"},
    {505, u"MsgCannotOpenFile", u"Cannot open the file", u"تعذر فتح الملف"},
    {510, u"ReasonNoPermission", u"You do not have permission for it.", u"ليس لديك إذن بذلك."},
    {511, u"ReasonNotRegularFile", u"It is not a regular file (a device or a pipe).", u"ليس ملفا عاديا (جهاز أو أنبوب)."},
    {512, u"ReasonFolder", u"It is a folder.", u"إنه مجلد."},
    {513, u"ReasonNoSpace", u"There is no space left on the disk.", u"لا توجد مساحة كافية على القرص."},
    {514, u"ReasonReadOnlyDisk", u"The disk is read-only.", u"القرص للقراءة فقط."},
    {515, u"ReasonNameTooLong", u"The name is too long.", u"الاسم طويل جدا."},
    {516, u"ReasonSameFile", u"It is the file being converted.", u"إنه الملف الجاري تحويله."},
    {517, u"ReasonInUse", u"It is in use by another program.", u"إنه مستخدم من قبل برنامج آخر."},
    {518, u"ReasonReadFailed", u"It could not be read to its end.", u"تعذرت قراءته حتى نهايته."},
    {519, u"ReasonSourceUnreadable", u"The file being converted cannot be read.", u"تعذرت قراءة الملف الجاري تحويله."},
    {520, u"ReasonDanglingLink", u"It is a symbolic link that points to nothing.", u"إنه رابط رمزي لا يشير إلى شيء."},
    {521, u"ReasonLinkLoop", u"Its symbolic links form a loop.", u"روابطه الرمزية تشكل حلقة."},
    {522, u"ReasonTableNeedsOneByte", u"It is a dBASE table, which keeps the widths of its fields: it converts only from a code page of one byte a character, not from UTF-8 or UTF-16.", u"إنه جدول dBASE يحافظ على عرض حقوله: لا يُحوَّل إلا من صفحة ترميز بحرف واحد لكل بايت، لا من UTF-8 ولا من UTF-16."},
    {523, u"ReasonMemoCopyNotPlaced", u"The table's copy took its place, but its memo copy could not follow and the table's place could not be given back: the new table stands without its memo copy.", u"أخذت نسخة الجدول مكانها، لكن نسخة ملف المذكرات تعذر أن تلحق بها وتعذر إرجاع مكان الجدول: الجدول الجديد قائم دون نسخة مذكراته."},
    {524, u"ReasonLinkRefused", u"It is a symbolic link, and this program does not go through one there.", u"إنه رابط رمزي، ولا يمر هذا البرنامج عبر رابط هناك."},
    {20206, u"DetectCodePage", u"Detect Code Page", u"اكتشاف صفحة الترميز"},
    {530, u"MsgUnrepresentable", u"%1 of the characters could not be converted to Windows-1256 (malformed, or with no place in it).| They were written as \"?\" in \"%2\".", u"تعذر تحويل %1 من الحروف إلى Windows-1256 (تالفة، أو لا مكان لها فيه).| كُتبت على شكل \"?\" في \"%2\"."},
    {531, u"MsgSourceChanged", u"The file has changed on disk since it was opened: \"%1\"| Yes: save a copy of the file as it is now. No: do not save, and show the file as it is now.", u"تغيّر الملف على القرص منذ فتحه: \"%1\"| نعم: احفظ نسخة من الملف كما هو الآن. لا: لا تحفظ، واعرض الملف كما هو الآن."},
    {532, u"MsgSaving", u"Saving a copy of \"%1\"...", u"جارٍ حفظ نسخة من \"%1\"..."},
    {507, u"MsgDetectedUnsure", u"The code page is not clear: perhaps %1 (confidence %2).| Pick the code page from the list.", u"صفحة الترميز غير واضحة: ربما %1 (الثقة %2).| اختر صفحة الترميز من القائمة."},
    {540, u"MsgReplaceFile", u"The file already exists", u"الملف موجود بالفعل"},
    {541, u"MsgReplaceQuestion", u"Do you want to replace it?", u"هل تريد استبداله؟"},
    {10301, u"FindCaption", u"Find", u"بحث"},
    {10302, u"FindWhat", u"Fi&nd what:", u"ا&بحث عن:"},
    {10303, u"MatchCase", u"Match &case", u"مطابقة حالة الأ&حرف"},
    {10304, u"Direction", u"Direction", u"الاتجاه"},
    {10305, u"Up", u"&Up", u"لأ&على"},
    {10306, u"Down", u"&Down", u"لأ&سفل"},
    {10307, u"FindNextButton", u"&Find Next", u"بحث &تالي"},
    {550, u"MsgTableKeptParts", u"The table was saved with its structure kept, but part of it is as it was", u"تم حفظ الجدول مع الحفاظ على بنيته، لكن جزءا منه بقي كما كان"},
    {551, u"NoticeTableShort", u"Records missing at its end: %1. The whole records were converted; the cut-off rest was kept as it was.", u"سجلات تنقص في نهايته: %1. تم تحويل السجلات الكاملة، وبقي الجزء المقطوع كما كان."},
    {552, u"NoticeTableTrailing", u"Bytes after its records, kept as they were: %1.", u"بايتات بعد سجلاته بقيت كما كانت: %1."},
    {553, u"NoticeBadMemoPointers", u"Memo pointers that point outside its memo file or past its end: %1. Those memos were kept as they were.", u"مؤشرات مذكرات تشير خارج ملف المذكرات أو بعد نهايته: %1. بقيت تلك المذكرات كما كانت."},
    {554, u"NoticeMemoMissing", u"It has memo fields but no memo file (.dbt or .fpt) beside it; the table alone was saved.", u"فيه حقول مذكرات لكن لا يوجد ملف مذكرات (.dbt أو .fpt) بجانبه؛ تم حفظ الجدول وحده."},
    {10205, u"TextOrder", u"Order the text is stored in", u"ترتيب تخزين النص"},
    {10206, u"OrderLogical", u"Reading order", u"ترتيب القراءة"},
    {10207, u"OrderVisual", u"Display order", u"ترتيب العرض"},
};
// Ties the table to the slot count the header publishes: adding or removing a row without changing
// LoadedStringsCount stops the build, so no row goes unloaded and no slot reads past Entries.
static_assert(std::size(Entries) == LoadedStringsCount);

// Qt's own texts (the Open, Save and Font dialogs, standard buttons) in the
// interface language: its Arabic translation while Arabic is in force.
void UseQtTranslation(std::uint8_t language)
{
    // With no application object yet, as during the English load at static initialization, nothing
    // is installed or removed.
    if (!QCoreApplication::instance())
        return;
    // Remembers the installed Arabic translator across calls; the destroyed connection below
    // resets it to null, whether the translator is deleted here or goes away with the application
    // object that parents it.
    static QTranslator* arabic = nullptr;
    if (language == 1 && !arabic) {
        auto* translator = new QTranslator(QCoreApplication::instance());
        // Loads Qt's base Arabic catalogue from Qt's installed translations folder. When that
        // fails, the translator is deleted and arabic stays null, so the next Arabic load tries
        // again.
        if (translator->load(QStringLiteral("qtbase_ar"), QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
            QCoreApplication::installTranslator(translator);
            arabic = translator;
            QObject::connect(translator, &QObject::destroyed, [] { arabic = nullptr; });
        } else {
            delete translator;
        }
    } else if (language != 1 && arabic) {
        QCoreApplication::removeTranslator(arabic);
        // Deleting emits destroyed, whose handler sets arabic back to null, so a later Arabic load
        // installs a fresh translator.
        delete arabic;
    }
}

// What a screen reader says for a caption: its text without the "&" that
// marks the underlined letter ("&&" is one "&").
QString SpokenCaption(const QString& caption)
{
    QString spoken;
    spoken.reserve(caption.size());
    // One pass: a lone "&" is dropped and a doubled one becomes a single "&". For example, "&&Save
    // &As" gives "&Save As", and a trailing "&" is dropped.
    for (qsizetype i = 0; i < caption.size(); ++i) {
        if (caption[i] == u'&') {
            if (i + 1 < caption.size() && caption[i + 1] == u'&')
                spoken += u'&', ++i;
            continue;
        }
        spoken += caption[i];
    }
    return spoken;
}

// Rewrites the Id, Key and Text of each loaded slot from Entries in slot order; slots past
// LoadedStringsCount are left alone.
void LoadStrings(std::uint8_t language)
{
    // Qt's translator follows the interface language on every load, before the table changes.
    UseQtTranslation(language);
    CurrentLanguage = language;
    for (int slot = 0; slot < LoadedStringsCount; ++slot) {
        const Entry& entry = Entries[slot];
        TLocalStrings& target = LocalStrings[slot];
        target.Id = entry.id;
        target.Key = QString::fromUtf16(entry.key);
        const char16_t* text = language == 1 ? entry.arabic : entry.english;
        // A null pointer (the MainFormCaption row) starts as the empty text, which the product
        // name is appended to below.
        target.Text = text ? QString::fromUtf16(text) : QString();
        // Composed rows get the product name from the table being written. In English, id 120
        // gives "" + "Zelmora" = "Zelmora", and id 20601 gives "About " + "Zelmora" = "About
        // Zelmora".
        if (entry.id == MainFormCaptionId || entry.id == AboutId) {
            QString name;
            GetLocalString(ApplicationNameId, name);
            target.Text += name;
        }
    }
}

// The table holds English before any window exists.
const bool EnglishAtStart = (LoadEnglishStrings(), true);

// The text of the component's Tag, or current unchanged when the table has no such id; taking
// current by value makes the designed text the fallback.
QString TranslatedText(const QObject* component, QString current)
{
    GetLocalString(Tag(component), current);
    return current;
}

} // namespace

// Linear search over all slots, and the first match wins. Id 0 matches an unwritten slot and so
// yields an empty text; an id found nowhere leaves dest untouched.
void GetLocalString(std::int32_t id, QString& dest)
{
    for (const TLocalStrings& slot : LocalStrings) {
        if (slot.Id == id) {
            dest = slot.Text;
            return;
        }
    }
}

void LoadEnglishStrings()
{
    LoadStrings(0);
}

void LoadArabicStrings()
{
    LoadStrings(1);
}

void TranslateForm(QWidget* form)
{
    if (!form)
        return;
    if (IsForm(form)) {
        // A window's own Tag is always used: an id without an entry gives an
        // empty caption.
        QString caption;
        GetLocalString(Tag(form), caption);
        form->setWindowTitle(caption);
    }

    const QList<QObject*> components = OwnedComponents(form);
    // Walks the owned components from last to first.
    for (qsizetype i = components.size() - 1; i >= 0; --i) {
        QObject* component = components[i];
        // Checked before the Tag, so a status bar's message is cleared whatever its Tag.
        if (auto* statusBar = qobject_cast<QStatusBar*>(component)) {
            statusBar->clearMessage();
            continue;
        }
        // Tag 0 or below keeps the designed caption, and so does a positive
        // Tag without an entry.
        if (Tag(component) <= 0)
            continue;
        // A component that is itself a window is tested first, so its title is handled as a
        // window's rather than through the widget casts below.
        if (IsForm(component)) {
            auto* window = static_cast<QWidget*>(component);
            window->setWindowTitle(TranslatedText(window, window->windowTitle()));
        } else if (auto* menu = qobject_cast<QMenu*>(component)) {
            menu->setTitle(TranslatedText(menu, menu->title()));
        } else if (auto* item = qobject_cast<QAction*>(component)) {
            item->setText(TranslatedText(item, item->text()));
        } else if (auto* label = qobject_cast<QLabel*>(component)) {
            label->setText(TranslatedText(label, label->text()));
            // Derived from the text just set, so a screen reader hears the translated caption, or
            // the designed one when the Tag had no entry, without its underline markers.
            label->setAccessibleName(SpokenCaption(label->text()));
        } else if (auto* button = qobject_cast<QAbstractButton*>(component)) {
            button->setText(TranslatedText(button, button->text()));
            button->setAccessibleName(SpokenCaption(button->text()));
        } else if (auto* group = qobject_cast<QGroupBox*>(component)) {
            group->setTitle(TranslatedText(group, group->title()));
        }
    }
}

void LocalizeForm(QWidget* form)
{
    if (!form)
        return;
    // Flipping and anchor mirroring run on every call, before the direction is read and whatever
    // the language; the table decides only the layout direction and the translation order.
    FlipChildren(form, true);
    MirrorAnchors(form);
    QString direction;
    GetLocalString(RightToLeftId, direction);
    // Only the exact text "1" means right to left; English's "0", an empty text or any other value
    // gives left to right.
    const Qt::LayoutDirection layout = direction == u"1" ? Qt::RightToLeft : Qt::LeftToRight;
    // For right to left the texts are written before the direction changes, for left to right
    // after it; either path translates once.
    if (layout == Qt::RightToLeft)
        TranslateForm(form);
    form->setLayoutDirection(layout);
    // Menus are windows of their own and take no direction from their owner.
    for (QMenu* menu : form->findChildren<QMenu*>())
        menu->setLayoutDirection(layout);
    if (layout == Qt::LeftToRight)
        TranslateForm(form);
}

void LocalizeDialog(QWidget* dialog)
{
    if (!dialog)
        return;
    QString direction;
    GetLocalString(RightToLeftId, direction);
    // Unlike LocalizeForm, there is no flipping or anchor mirroring here, and the texts are
    // written before the direction is set in both languages.
    TranslateForm(dialog);
    dialog->setLayoutDirection(direction == u"1" ? Qt::RightToLeft : Qt::LeftToRight);
}

void LocalizeForms()
{
    const QList<QWidget*> windows = QApplication::topLevelWidgets();
    // The name list sets the order, so the three windows are localized in this sequence whatever
    // order Qt lists top-level widgets in. Every window with a matching name is localized, and a
    // name that matches none is skipped.
    for (const char* name : {"frmMain", "frmGoTo", "frmAbout"}) {
        for (QWidget* window : windows) {
            if (window->objectName() == QLatin1String(name))
                LocalizeForm(window);
        }
    }
    // The Find dialog comes last and gets only translation and direction.
    for (QWidget* window : windows) {
        if (window->objectName() == QLatin1String("dlgFind"))
            LocalizeDialog(window);
    }
}

} // namespace zelmora
