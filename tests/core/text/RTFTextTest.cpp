#include "text/RTFText.h"

#include <gtest/gtest.h>

namespace ostrel {
namespace {

TEST(RTFTextTest, ExtractsText) {
    struct Case {
        const char* name;
        std::string_view rtf;
        std::string_view text;
    };
    const std::vector<Case> cases{
        {"paragraphs and lines", R"({\rtf1\ansi Hello\par World\line again})", "Hello\nWorld\nagain"},
        {"a space ends a control word", R"({\rtf1 \b bold\b0  text})", "bold text"},
        {"raw line breaks are not text", "{\\rtf1 a\r\nb\nc}", "abc"},
        {"backslash and line break is a paragraph", "{\\rtf1 a\\\nb}", "a\nb"},
        {"escaped symbols", R"({\rtf1 \{x\}\\ a\~b\_c\-d})", "{x}\\ a\u00a0b\u2011cd"},
        {"named characters", R"({\rtf1 \ldblquote q\rdblquote\tab \emdash\endash\bullet\lquote\rquote})",
         "\u201cq\u201d\t\u2014\u2013\u2022\u2018\u2019"},
        {"default code page 1252", R"({\rtf1 \'93caf\'e9\'94 \'80})", "\u201ccaf\u00e9\u201d \u20ac"},
        {"declared Cyrillic code page", R"({\rtf1\ansi\ansicpg1251 \'cf\'f0\'e8\'e2\'e5\'f2})",
         "\u041f\u0440\u0438\u0432\u0435\u0442"},
        {"Mac Roman", R"({\rtf1\mac caf\'8e})", "caf\u00e9"},
        {"Shift-JIS double bytes", R"({\rtf1\ansi\ansicpg932 \'82\'a0\'83A!})", "\u3042\u30a2!"},
        {"unknown code page keeps the one in force", R"({\rtf1\ansicpg77777 \'e9})", "\u00e9"},
        {"a number that names a Unicode compression scheme is no code page",
         R"({\rtf1\ansicpg1215 caf\'e9\'fc})", "caf\u00e9\u00fc"},
        {"nor one that names UTF-16", R"({\rtf1\ansicpg1200 \'e9})", "\u00e9"},
        {"raw 8-bit bytes go through the code page", "{\\rtf1\\ansicpg1252 caf\xe9}", "caf\u00e9"},
        {"unicode with one fallback character", R"({\rtf1 \u8364?\u233\'e9!})", "\u20ac\u00e9!"},
        {"negative unicode values", R"({\rtf1 \u-3913?})", "\uf0b7"},
        {"surrogate pair", R"({\rtf1 \u-10179?\u-8704?x})", "\U0001F600x"},
        {"lone surrogate", R"({\rtf1 \u-10179?x})", "\uFFFDx"},
        {"uc2 skips two fallback bytes", R"({\rtf1\uc2 \u20320\'c4\'e3!})", "\u4f60!"},
        {"uc0 skips nothing", R"({\rtf1\uc0\u233 x})", "\u00e9x"},
        {"uc is scoped by groups", R"({\rtf1 {\uc2\u233 ab}\u233 cd})", "\u00e9\u00e9d"},
        {"a group ends the fallback", R"({\rtf1\uc3 \u233{x}y})", "\u00e9xy"},
        {"font, colour and style tables", R"({\rtf1{\fonttbl{\f0\fswiss Helvetica;}}{\colortbl;\red255\green0\blue0;})"
                                          R"({\stylesheet{\s0 Normal;}}\f0 visible})", "visible"},
        {"information and generator", R"({\rtf1{\info{\title T}{\author A}}{\*\generator Writer;}body})", "body"},
        {"pictures", R"({\rtf1 a{\pict\pngblip 89504e470d0a}b{\*\shppict{\pict 00}}{\nonshppict{\pict 00}}c})", "abc"},
        {"field keeps its result", R"({\rtf1 see {\field{\*\fldinst HYPERLINK "https://x"}{\fldrslt the link}} now})",
         "see the link now"},
        {"ignorable destinations", R"({\rtf1 {\*\expandedcolortbl;;}{\*\unknownthing data}x})", "x"},
        {"a star inside text hides nothing", R"({\rtf1 a \* b{c \*d}})", "a  bc d"},
        {"headers, footers and footnotes", R"({\rtf1 {\header H}{\footer F}text{\footnote note}.})", "text."},
        {"binary data is skipped", "{\\rtf1 a\\bin3 {}}b}", "ab"},
        {"destination words only count at a group start", R"({\rtf1 {\b\fonttbl x}})", "x"},
        {"text after the document is ignored", R"({\rtf1 a}b)", "a"},
        {"a document cut short", R"({\rtf1 cut {\b short)", "cut short"},
        {"control characters are dropped", "{\\rtf1 a\x01" "b\\u0?c\x7f}", "abc"},
        {"leading white space", " \r\n{\\rtf1 x}", "x"},
        {"empty document", R"({\rtf1})", ""},
        {"hex escape cut short", R"({\rtf1 a\'e)", "a"},
    };
    for (const auto& c : cases) {
        const auto text = plainTextFromRTF(c.rtf);
        ASSERT_TRUE(text) << c.name;
        EXPECT_EQ(*text, c.text) << c.name;
    }
}

TEST(RTFTextTest, ReadsADocumentAsWordProcessorsWriteIt) {
    const std::string_view rtf =
        R"({\rtf1\ansi\ansicpg1252\cocoartf2709
\cocoatextscaling0\cocoaplatform0{\fonttbl\f0\fswiss\fcharset0 Helvetica;\f1\fnil\fcharset0 Menlo-Regular;}
{\colortbl;\red255\green255\blue255;\red0\green0\blue0;}
{\*\expandedcolortbl;;\cssrgb\c0\c0\c0;}
{\*\listtable{\list\listtemplateid1\listhybrid{\listlevel\levelnfc23{\leveltext\leveltemplateid1\'01\uc0\u8226 ;}{\levelnumbers;}}{\listname ;}\listid1}}
\paperw11900\paperh16840\margl1440\margr1440\vieww11520\viewh8400\viewkind0
\pard\tx566\pardirnatural\partightenfactor0

\f0\fs24 \cf2 Shopping \'96 list:\
\ls1\ilvl0{\listtext	\uc0\u8226 	}Caf\'e9 au lait\
{\listtext	\uc0\u8226 	}\uc0\u55357 \u56832  and {\f1 code}}
)";
    EXPECT_EQ(plainTextFromRTF(rtf), "Shopping \u2013 list:\n\t\u2022\tCaf\u00e9 au lait\n\t\u2022\t\U0001F600 and code");
}

TEST(RTFTextTest, AbsentForDataThatIsNotRTF) {
    for (std::string_view notRTF : {"", "   ", "plain text", "{\\rt", "\\rtf1 x}", "{rtf1 x}", "<html>{\\rtf1}</html>",
                                    "\xef\xbb\xbfx"}) {
        EXPECT_FALSE(plainTextFromRTF(notRTF)) << notRTF;
    }
}

TEST(RTFTextTest, NestingIsBounded) {
    const auto nested = [](std::size_t depth) {
        return "{\\rtf1" + std::string(depth, '{') + "deep" + std::string(depth, '}') + "}";
    };
    EXPECT_EQ(plainTextFromRTF(nested(900)), "deep");
    EXPECT_FALSE(plainTextFromRTF(nested(100'000)));
}

} // namespace
} // namespace ostrel
