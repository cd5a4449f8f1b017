// Detection on a few sentences written in each page, and on text that is not
// Arabic at all.
#include "DetectCodePage.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

using namespace zelmora;

namespace {

// A short letter, in UTF-8, written for these tests.
const std::string Letter =
    "\xD8\xA3\xD9\x87\xD9\x84\xD8\xA7\xD9\x8B \xD9\x88\xD8\xB3\xD9\x87\xD9\x84\xD8\xA7\xD9\x8B\xD8\x8C "
    "\xD9\x88\xD8\xB5\xD9\x84\xD9\x86\xD9\x8A \xD9\x83\xD8\xAA\xD8\xA7\xD8\xA8\xD9\x83 \xD8\xA7\xD9\x84\xD8\xA3\xD8\xAE\xD9\x8A\xD8\xB1 "
    "\xD9\x88\xD9\x82\xD8\xB1\xD8\xA3\xD8\xAA\xD9\x87 \xD9\x85\xD8\xB9 \xD8\xA3\xD8\xB3\xD8\xB1\xD8\xAA\xD9\x8A "
    "\xD9\x81\xD9\x8A \xD8\xA7\xD9\x84\xD9\x85\xD8\xB3\xD8\xA7\xD8\xA1. \xD8\xB3\xD9\x86\xD8\xB2\xD9\x88\xD8\xB1\xD9\x83\xD9\x85 "
    "\xD9\x81\xD9\x8A \xD8\xA7\xD9\x84\xD8\xB4\xD9\x87\xD8\xB1 \xD8\xA7\xD9\x84\xD9\x82\xD8\xA7\xD8\xAF\xD9\x85 "
    "\xD8\xA5\xD9\x86 \xD8\xB4\xD8\xA7\xD8\xA1 \xD8\xA7\xD9\x84\xD9\x84\xD9\x87\xD8\x8C \xD9\x88\xD9\x86\xD8\xAD\xD9\x85\xD9\x84 "
    "\xD9\x85\xD8\xB9\xD9\x86\xD8\xA7 \xD8\xA7\xD9\x84\xD8\xB5\xD9\x88\xD8\xB1 \xD9\x88\xD8\xA7\xD9\x84\xD9\x83\xD8\xAA\xD8\xA8 "
    "\xD8\xA7\xD9\x84\xD8\xAA\xD9\x8A \xD8\xB7\xD9\x84\xD8\xA8\xD8\xAA\xD9\x87\xD8\xA7 \xD8\xB6\xD8\xAD\xD9\x89 "
    "\xD8\xA7\xD9\x84\xD8\xAE\xD9\x85\xD9\x8A\xD8\xB3. \xD9\x88\xD8\xA7\xD9\x84\xD8\xB3\xD9\x84\xD8\xA7\xD9\x85 "
    "\xD8\xB9\xD9\x84\xD9\x8A\xD9\x83\xD9\x85 \xD9\x88\xD8\xB1\xD8\xAD\xD9\x85\xD8\xA9 \xD8\xA7\xD9\x84\xD9\x84\xD9\x87.\n"
    "\xD9\x83\xD8\xA7\xD9\x86\xD8\xAA\x20\xD8\xA7\xD9\x84\xD8\xB1\xD8\xAD\xD9\x84\xD8\xA9\x20\xD8\xA5"
    "\xD9\x84\xD9\x89\x20\xD8\xA7\xD9\x84\xD9\x85\xD8\xAF\xD9\x8A\xD9\x86\xD8\xA9\x20\xD8\xA7\xD9\x84"
    "\xD9\x82\xD8\xAF\xD9\x8A\xD9\x85\xD8\xA9\x20\xD8\xAC\xD9\x85\xD9\x8A\xD9\x84\xD8\xA9\xD8\x8C\x20"
    "\xD9\x88\xD8\xB2\xD8\xB1\xD9\x86\xD8\xA7\x20\xD8\xA7\xD9\x84\xD9\x85\xD9\x83\xD8\xAA\xD8\xA8\xD8"
    "\xA9\x20\xD8\xA7\xD9\x84\xD8\xB9\xD8\xA7\xD9\x85\xD8\xA9\x20\xD9\x88\xD8\xA7\xD9\x84\xD8\xAD\xD8"
    "\xAF\xD9\x8A\xD9\x82\xD8\xA9\x20\xD8\xA7\xD9\x84\xD9\x83\xD8\xA8\xD9\x8A\xD8\xB1\xD8\xA9\x20\xD9"
    "\x82\xD8\xB1\xD8\xA8\x20\xD8\xA7\xD9\x84\xD8\xAC\xD8\xA7\xD9\x85\xD8\xB9\xD8\xA9\x2E\x0A";

using Bytes = std::vector<std::uint8_t>;

Bytes AsBytes(const std::string& text) { return Bytes(text.begin(), text.end()); }

// What a page turns the bytes into, as Windows-1256 (or UTF-8).
Bytes Converted(SourcePage page, const Bytes& bytes, TargetEncoding target = TargetEncoding::Cp1256)
{
    SourceDecoder decoder(page, target);
    const auto out = decoder.Convert(bytes.data(), bytes.size());
    return Bytes(out.begin(), out.end());
}

// Writes Windows-1256 text in a single-byte page: each byte by a byte of the
// page that converts to it; a character the page has no byte for is left out.
Bytes WrittenIn(SourcePage page, const Bytes& cp1256)
{
    std::vector<int> byteFor(256, -1);
    for (int b = 255; b >= 0; --b) {
        const Bytes out = Converted(page, {static_cast<std::uint8_t>(b)});
        if (out.size() == 1 && (byteFor[out[0]] == -1 || out[0] == b))
            byteFor[out[0]] = b;
    }
    Bytes written;
    for (const std::uint8_t c : cp1256) {
        if (byteFor[c] >= 0)
            written.push_back(static_cast<std::uint8_t>(byteFor[c]));
    }
    return written;
}

Bytes LetterInCp1256() { return Converted(SourcePage::Utf8, AsBytes(Letter)); }

TEST(DetectCodePage, FindsThePageOfAFewSentences)
{
    for (const SourcePage page : {SourcePage::Windows, SourcePage::Nafitha, SourcePage::Sakhr, SourcePage::Ibm,
                                  SourcePage::Aptec, SourcePage::Asmo406, SourcePage::Aword, SourcePage::Ibm864,
                                  SourcePage::Cp720, SourcePage::Iso8859_6, SourcePage::MacArabic}) {
        const Bytes sample = WrittenIn(page, LetterInCp1256());
        const Detection found = DetectCodePage(sample);
        // A page that gives the same text is the same answer.
        EXPECT_EQ(Converted(found.Best, sample), Converted(page, sample))
            << NameOf(page) << " taken for " << NameOf(found.Best);
        EXPECT_GT(found.Confidence, 0.9) << NameOf(page);
    }
}

TEST(DetectCodePage, PagesGivingTheSameTextScoreAsTheirBestReading)
{
    // ISO-8859-6 bytes that IBM864 turns into the same letters, but as shaped
    // forms that join across the spaces; IBM reads each teh marbuta as heh and
    // ASMO406 the hamza as a tatweel. The plain reading must count for the
    // text, not the misjoined one that comes first in the list.
    const std::string phrase =
        "\xD8\xA7\xD9\x84\xD8\xB9\xD8\xA7\xD9\x85\xD8\xA9\x20\xD9\x88\xD8\xA7\xD9\x84\xD8\xAD\xD8\xAF\xD9\x8A\xD9\x82"
        "\xD8\xA9\x20\xD8\xA7\xD9\x84\xD9\x83\xD8\xA8\xD9\x8A\xD8\xB1\xD8\xA9\x20\xD9\x82\xD8\xB1\xD8\xA8\x20\xD8\xA7"
        "\xD9\x84\xD8\xAC\xD8\xA7\xD9\x85\xD8\xB9\xD8\xA9\x20\xD9\x81\xD9\x8A\x20\xD8\xA7\xD9\x84\xD9\x85\xD8\xB3\xD8"
        "\xA7\xD8\xA1";
    const Bytes sample = WrittenIn(SourcePage::Iso8859_6, Converted(SourcePage::Utf8, AsBytes(phrase)));
    const Bytes text = Converted(SourcePage::Iso8859_6, sample);
    ASSERT_EQ(Converted(SourcePage::Ibm864, sample), text);
    ASSERT_NE(Converted(SourcePage::Ibm, sample), text);
    ASSERT_NE(Converted(SourcePage::Asmo406, sample), text);

    const Detection found = DetectCodePage(sample);
    EXPECT_EQ(Converted(found.Best, sample), text) << "taken for " << NameOf(found.Best);
    EXPECT_GT(found.Confidence, 0.5);
}

TEST(DetectCodePage, ShortSamplesThatDifferOnlyInAFewLetters)
{
    // Two pages that differ in a diacritic or two, or a teh marbuta, read a
    // short sample almost alike: the words decide. The samples begin inside a
    // word, as a piece cut from a file does.
    struct Case {
        const char* What;
        SourcePage Page;
        std::string Utf8;
    } const cases[] = {
        {"shadda and tanween, which IBM reads as yeh and noon", SourcePage::Asmo406,
         "لف متوفّر دائمًا على هذا الجهاز، تأكّد من ذلك أولًا."},
        {"the accusative's tanween, which IBM reads as a noon", SourcePage::Asmo406,
         "اً يعمل البرنامج شهرياً على كل جهاز"},
        {"teh marbuta, which IBM reads as heh; the sample opens on one", SourcePage::Iso8859_6,
         "ة تسمية الرسالة الحالية في النافذة"},
        {"the Arabic comma, which ASMO406 reads as a Latin one", SourcePage::Iso8859_6,
         "إذا كان TRUE، فلن يمكن تغيير القيمة، ولا حذفها"},
        {"a shadda, which IBM reads as a yeh of another byte than the yehs that stand alike",
         SourcePage::Asmo406, "إذا تعطّل القرص الرئيسي يعمل الاحتياطي"},
        {"harakat, which IBM reads as a waw of other bytes than the waws that stand alike",
         SourcePage::Asmo406, "أساسيات الصدَفَة ومفسر الأوامر"},
        {"curly quotes, mirrored, which Mac Arabic reads as a Latin letter and an ellipsis", SourcePage::Asmo406,
         "اختر ”حفظ باسم“ من قائمة ”ملف“ ثم اكتب الاسم"},
        {"the ellipsis, which ASMO406 reads as a quote", SourcePage::MacArabic,
         "افتح الملف في المجلد…\nاحفظ الملف باسم آخر…\n"},
        // A comma is the only telling byte: the page that keeps the two
        // commas apart is taken.
        {"an Arabic comma after a Latin word, which ASMO406 reads as a Latin one", SourcePage::Iso8859_6,
         "ضبط الخيار من Xorg، ثم أعد"},
        {"a Latin comma in an English phrase, which IBM reads as the Arabic one", SourcePage::Iso8859_6,
         "ثم اكتب yes, and then اضغط"},
    };
    for (const Case& c : cases) {
        const Bytes sample = WrittenIn(c.Page, Converted(SourcePage::Utf8, AsBytes(c.Utf8)));
        const Detection found = DetectCodePage(sample);
        EXPECT_EQ(Converted(found.Best, sample), Converted(c.Page, sample))
            << c.What << ": taken for " << NameOf(found.Best);
    }
}

// A vocalised paragraph written for these tests, as a school reader writes
// it: a haraka on nearly every letter, shadda and tanween.
const std::string Vocalised =
    "ذَهَبَ الوَلَدُ إِلَى المَدْرَسَةِ فِي الصَّبَاحِ البَاكِرِ، وَحَمَلَ مَعَهُ كِتَابًا جَدِيدًا. "
    "قَرَأَ المُعَلِّمُ قِصَّةً جَمِيلَةً عَنْ طَائِرٍ صَغِيرٍ يَبْحَثُ عَنْ بَيْتِهِ، فَفَرِحَ التَّلَامِيذُ وَصَفَّقُوا لَهُ.\n"
    "وَفِي المَسَاءِ جَلَسَتِ الأُسْرَةُ حَوْلَ المَائِدَةِ، وَتَحَدَّثَ الأَبُ عَنْ رِحْلَتِهِ إِلَى المَدِينَةِ القَدِيمَةِ.\n";

// The same kind of text with the words stretched by tatweels, as titles and
// old printed forms are.
const std::string Stretched =
    "مـــرحـبـا بـكـم فـي الـمـكـتـبـة الـعـامـة، نـتـمـنـى لـكـم وقـتـاً مـمـتـعـاً مـع الـكـتـب "
    "والـمـجـلات الـجـديـدة. الـقـاعـة مـفـتـوحـة مـن الـسـاعـة الـثـامـنـة صـبـاحـاً.\n";

TEST(DetectCodePage, MarkedTextIsReadAsMarksOverTheLetters)
{
    // Pages that read harakat or tatweel as letters (IBM: a fatha as waw, a
    // shadda as yeh) must not win on text full of them; and the right answer
    // on a whole such text is sure of itself.
    struct Case {
        const char* What;
        SourcePage Page;
        const std::string& Utf8;
    } const cases[] = {
        {"vocalised, Windows-1256", SourcePage::Windows, Vocalised},
        {"vocalised, ASMO406", SourcePage::Asmo406, Vocalised},
        {"vocalised, ISO-8859-6", SourcePage::Iso8859_6, Vocalised},
        {"vocalised, UTF-8", SourcePage::Utf8, Vocalised},
        {"stretched, ASMO406", SourcePage::Asmo406, Stretched},
        {"stretched, Windows-1256", SourcePage::Windows, Stretched},
        {"stretched, MACARABIC", SourcePage::MacArabic, Stretched},
    };
    for (const Case& c : cases) {
        // A page without a sukun (ASMO406) writes the rest.
        const Bytes sample = c.Page == SourcePage::Utf8 ? AsBytes(c.Utf8)
                                                        : WrittenIn(c.Page, Converted(SourcePage::Utf8, AsBytes(c.Utf8)));
        const Bytes text = Converted(c.Page, sample);
        const Detection found = DetectCodePage(sample);
        EXPECT_EQ(Converted(found.Best, sample), text) << c.What << ": taken for " << NameOf(found.Best);
        EXPECT_GE(found.Confidence, 0.9) << c.What;
    }
}

TEST(DetectCodePage, MarksThatNoLetterCarriesAreNoVocalisation)
{
    // CP720 reads a few letters of the DOS pages as harakat and most of the
    // rest as box drawings; those "harakat" stand after bytes that are no
    // letters, and must not pass the reading off as vocalised text. A
    // thesaurus's lines, written for these tests, in pages without harakat
    // (the letters stay, their marks are dropped), cut into 50-byte pieces.
    const std::string thesaurus =
        "نَزَعَ(هُ) خَلَعَ(هُ)، حَفِظَ(هُ) صَانَ(هُ)، قَطَعَ(الحَبْلَ) بَتَرَ(هُ)، أَعْطَى-هُ-(المَالَ) وَهَبَ(هُ)\n"
        "رَحَلَ(عَنْهُ) فَارَقَ(هُ)، اِنْقَطَعَ(عَنْهُ) هَجَرَ(هُ)، شَرِبَ(المَاءَ) رَوِيَ، أَكَلَ(الطَّعَامَ) طَعِمَ(هُ)\n";
    for (const SourcePage page : {SourcePage::Nafitha, SourcePage::Sakhr}) {
        const Bytes text = WrittenIn(page, Converted(SourcePage::Utf8, AsBytes(thesaurus)));
        for (std::size_t start = 0; start + 50 <= text.size(); start += 5) {
            const Bytes sample(text.begin() + static_cast<std::ptrdiff_t>(start),
                               text.begin() + static_cast<std::ptrdiff_t>(start + 50));
            const Detection found = DetectCodePage(sample);
            EXPECT_NE(found.Best, SourcePage::Cp720) << NameOf(page) << " from byte " << start;
        }
    }
}

// A story told in plain classical prose, written for these tests: no comma,
// bracket or mark that would tell ISO-8859-6 from ASMO406 but the hamzas that
// the cases below add.
const std::string Journey =
    "وكان الرجل يمشي في الطريق الطويل نحو المدينة القديمة وهو يحمل كتابا كبيرا في يده اليمنى "
    "وكان ينظر إلى الجبال البعيدة ويتذكر أيام الطفولة التي قضاها في القرية الصغيرة مع أهله وأصحابه "
    "وكانت الشمس تغيب خلف التلال والطيور تعود إلى أعشاشها والرعاة يسوقون الغنم إلى الحظائر "
    "فلما وصل إلى باب المدينة وجد الحراس نائمين فدخل ولم يسأله أحد عن اسمه ولا عن حاجته "
    "ثم مضى إلى السوق فاشترى خبزا وتمرا ولبنا وجلس عند النهر يأكل ويستريح من تعب الطريق "
    "وبعد ذلك قام إلى المسجد فصلى وجلس مع الشيوخ يستمع إلى حديثهم عن الزرع والمطر والتجارة "
    "وعن الملوك الذين حكموا البلاد في الزمن الماضي وعن الحروب التي وقعت بين القبائل\n";

TEST(DetectCodePage, ATatweelWhereNoneCanStandRulesAReadingOut)
{
    // ASMO406 reads the standalone hamza of ISO-8859-6 and Mac Arabic as a
    // tatweel: "سوء" as "سوـ". A tatweel stretches a joint, so after a
    // letter that joins nothing after it, or opening a word, it is no text
    // anyone wrote. A hamza after a letter that does join ("شيء" as "شيـ")
    // is no proof either way; it must not make the misreading likelier.
    struct Case {
        const char* What;
        SourcePage Page;
        std::string Utf8;
    } const cases[] = {
        {"after waw", SourcePage::Iso8859_6, Journey + "وقال له شيخ منهم يا بني لا تظن بالناس سوء الظن\n"},
        {"after waw, Mac Arabic", SourcePage::MacArabic, Journey + "وقال له شيخ منهم يا بني لا تظن بالناس سوء الظن\n"},
        {"after dal", SourcePage::Iso8859_6, Journey + "ثم خرج إلى الطريق يريد بلده وقد بدء الليل\n"},
        {"opening a word", SourcePage::Iso8859_6, "وقال الذين ءامنوا إن الله على كل شيء قدير\n" + Journey},
        {"after yeh at a word's end", SourcePage::Iso8859_6, Journey + "ولم يبق شيء من ذلك ولا يخاف المرء شيئا\n"},
    };
    for (const Case& c : cases) {
        const Bytes sample = WrittenIn(c.Page, Converted(SourcePage::Utf8, AsBytes(c.Utf8)));
        ASSERT_NE(Converted(SourcePage::Asmo406, sample), Converted(c.Page, sample)) << c.What;
        const Detection found = DetectCodePage(sample);
        EXPECT_EQ(Converted(found.Best, sample), Converted(c.Page, sample)) << c.What << ": taken for " << NameOf(found.Best);
        for (const PageLikelihood& likelihood : found.Ranking) {
            if (likelihood.Page == SourcePage::Asmo406) {
                EXPECT_LT(likelihood.Confidence, 0.1) << c.What;
            }
        }
    }
}

TEST(DetectCodePage, StretchedTextKeepsItsTatweels)
{
    // Tatweels where they belong (after a letter that joins the next one, and
    // one standing between spaces as a dash) are a stretched text, in every
    // page that writes them.
    const std::string stretched =
        "وكـان الـرجـل يـمـشـي فـي الـطـريـق الـطـويـل نـحـو الـمـديـنـة ـ وهـو يـحـمـل كـتـابـا كـبـيـرا فـي يـده "
        "ويـنـظـر إلـى الـجـبـال الـبـعـيـدة ويـتـذكـر أيـام الـطـفـولـة الـتـي قـضـاهـا فـي الـقـريـة ـ ثـم مـضـى "
        "إلـى الـسـوق فـاشـتـرى خـبـزا وتـمـرا وجـلـس عـنـد الـنـهـر يـأكـل ويـسـتـريـح مـن تـعـب الـطـريـق\n";
    for (const SourcePage page : {SourcePage::Windows, SourcePage::Asmo406, SourcePage::Iso8859_6, SourcePage::MacArabic}) {
        const Bytes sample = WrittenIn(page, Converted(SourcePage::Utf8, AsBytes(stretched)));
        const Detection found = DetectCodePage(sample);
        EXPECT_EQ(Converted(found.Best, sample), Converted(page, sample)) << NameOf(page) << " taken for " << NameOf(found.Best);
        EXPECT_GE(found.Confidence, 0.9) << NameOf(page);
    }
}

TEST(DetectCodePage, ArabicSignsAgainstLatinLettersPay)
{
    // IBM864 reads the percent sign as the Arabic one: in a message with
    // printf placeholders that reading puts it straight before a Latin
    // letter. Its Windows-1256 text can be that of ISO-8859-6 (which has the
    // same letters where these messages have theirs), but in UTF-8 it keeps
    // "٪s" and its shaped forms: the page that wrote the message must be
    // named, in both targets.
    for (const std::string message : {"تعذر فتح الملف %s: %s\nلا يمكن حفظ %d من الملفات في المجلد %s\n",
                                      "خطأ أثناء قراءة الوصلة الرمزية '%s': %s\n",
                                      "خطأ أثناء فتح الملف %s: %s"}) {
        const Bytes sample = WrittenIn(SourcePage::Iso8859_6, Converted(SourcePage::Utf8, AsBytes(message)));
        const Detection found = DetectCodePage(sample);
        for (const TargetEncoding target : {TargetEncoding::Cp1256, TargetEncoding::Utf8})
            EXPECT_EQ(Converted(found.Best, sample, target), Converted(SourcePage::Iso8859_6, sample, target))
                << message << "taken for " << NameOf(found.Best);
        for (const PageLikelihood& likelihood : found.Ranking) {
            if (likelihood.Page == SourcePage::Ibm864 && Converted(SourcePage::Ibm864, sample) != Converted(found.Best, sample)) {
                EXPECT_LT(likelihood.Confidence, 0.1) << message;
            }
        }
    }
}

TEST(DetectCodePage, TextThatMixesTwoBytesForASpacePays)
{
    // Mac Arabic has two bytes for a space (0x20 and 0xA0), which ISO-8859-6
    // reads as a space and a no-break space. A text of ordinary spaces with a
    // no-break space after a lone waw here and there is ISO-8859-6; a text
    // that writes every space between Arabic words with 0xA0 is Mac Arabic.
    std::string text;
    for (int i = 0; i < 4; ++i)
        text += Letter;
    text += "\n\xD9\x83\xD8\xAA\xD8\xA8 \xD9\x88\xC2\xA0\xD9\x85\xD8\xAC\xD9\x84\xD8\xA7\xD8\xAA\n"
            "\xD8\xB4\xD8\xA7\xD9\x8A \xD9\x88\xC2\xA0\xD9\x82\xD9\x87\xD9\x88\xD8\xA9\n";
    const Bytes iso = WrittenIn(SourcePage::Iso8859_6, Converted(SourcePage::Utf8, AsBytes(text)));
    ASSERT_NE(Converted(SourcePage::MacArabic, iso), Converted(SourcePage::Iso8859_6, iso));
    const Detection isoFound = DetectCodePage(iso);
    EXPECT_EQ(Converted(isoFound.Best, iso), Converted(SourcePage::Iso8859_6, iso)) << "taken for " << NameOf(isoFound.Best);
    EXPECT_GT(isoFound.Confidence, 0.5);

    Bytes mac = WrittenIn(SourcePage::MacArabic, LetterInCp1256());
    for (std::size_t i = 1; i + 1 < mac.size(); ++i) {
        if (mac[i] == 0x20 && mac[i - 1] >= 0xC1 && mac[i + 1] >= 0xC1)
            mac[i] = 0xA0;
    }
    const Detection macFound = DetectCodePage(mac);
    EXPECT_EQ(Converted(macFound.Best, mac), Converted(SourcePage::MacArabic, mac)) << "taken for " << NameOf(macFound.Best);
}

TEST(DetectCodePage, UnicodeTexts)
{
    struct Case {
        const char* What;
        std::string Sample;
        SourcePage Expected;
    } const cases[] = {
        {"UTF-8", Letter, SourcePage::Utf8},
        {"UTF-8 cut inside its last letter", Letter.substr(0, 101), SourcePage::Utf8},
        {"UTF-16 little-endian", std::string("\xFF\xFE\x43\x06\x2A\x06", 6), SourcePage::Utf16},
        {"UTF-16 big-endian", std::string("\xFE\xFF\x06\x43\x06\x2A", 6), SourcePage::Utf16},
    };
    for (const Case& c : cases) {
        const Detection found = DetectCodePage(AsBytes(c.Sample));
        EXPECT_EQ(found.Best, c.Expected) << c.What;
        EXPECT_GT(found.Confidence, 0.9) << c.What;
    }
}

TEST(DetectCodePage, PlainAsciiAndEmptyAreWindows)
{
    // Y, z, the comma and the semicolon are bytes that some pages change;
    // a page that makes the comma Arabic reads the shorter ones about as well.
    for (const std::string english : {"Yesterday the zebra, quite lazy; went home at 5 o'clock (or so).\r\n",
                                      "Pick a day (a number from 1 to 31, or 0 for none)",
                                      "Width must lie between 0 and 80; '%s' is too wide."}) {
        const Detection found = DetectCodePage(AsBytes(english));
        EXPECT_EQ(found.Best, SourcePage::Windows) << english << ": " << NameOf(found.Best);
        EXPECT_GT(found.Confidence, 0.5) << english;
    }

    // English with a Windows dash or curly quotes: the few bytes above 0x7F
    // are too little evidence of any Arabic page.
    for (const std::string english : {"To read a manual, type man and the page \x97 the page is named after the command.",
                                      "Packages marked \x93" "automatic\x94 are shown with an \x93" "A\x94 beside them in the list."}) {
        const Detection found = DetectCodePage(AsBytes(english));
        EXPECT_EQ(found.Best, SourcePage::Windows) << english << ": " << NameOf(found.Best);
    }

    const Detection empty = DetectCodePage({});
    EXPECT_EQ(empty.Best, SourcePage::Windows);
    EXPECT_EQ(empty.Confidence, 1.0);
}

TEST(DetectCodePage, SampleThatIsOneUnfinishedUtf8Sequence)
{
    // Valid UTF-8 as far as it goes, yet it decodes to nothing.
    for (const std::string& sample : {std::string("\xEF"), std::string("\xD8"), std::string("\xF0\x9F")}) {
        const Detection found = DetectCodePage(AsBytes(sample));
        ASSERT_FALSE(found.Ranking.empty());
        EXPECT_GE(found.Confidence, 0.0);
        EXPECT_LE(found.Confidence, 1.0);
    }
}

TEST(DetectCodePage, AdosNeverReadsArabicTextAsArabic)
{
    const Detection found = DetectCodePage(LetterInCp1256());
    for (const PageLikelihood& likelihood : found.Ranking) {
        if (likelihood.Page == SourcePage::Ados) {
            EXPECT_LT(likelihood.Confidence, 0.01);
        }
    }
}

TEST(DetectCodePage, NoiseHasLowConfidence)
{
    std::mt19937 random(864);
    Bytes noise(4096);
    for (std::uint8_t& b : noise)
        b = static_cast<std::uint8_t>(random());
    EXPECT_LT(DetectCodePage(noise).Confidence, 0.5);
}

TEST(DetectCodePage, RanksEveryCandidateOnce)
{
    const Detection found = DetectCodePage(WrittenIn(SourcePage::Nafitha, LetterInCp1256()));
    EXPECT_EQ(found.Ranking.size(), 12u);   // the sample is not UTF-8 and has no byte-order mark
    EXPECT_EQ(found.Ranking.front().Page, found.Best);
    for (std::size_t i = 1; i < found.Ranking.size(); ++i)
        EXPECT_GE(found.Ranking[i - 1].Confidence, found.Ranking[i].Confidence);
}

} // namespace
