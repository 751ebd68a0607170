// ftpls's own parts: the terminal escaping, CSV quoting, --encoding=auto's
// code page and decoder, the option table and the column table.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "codepages.h"
#include "login.h"
#include "options.h"
#include "output.h"
#include "text.h"

namespace {

using ftpls::CodePage;

// Each input in a heap buffer of exactly its length.
class Exact {
public:
    explicit Exact(std::string_view text) : bytes_(new char[text.size()]), size_(text.size()) {
        std::copy(text.begin(), text.end(), bytes_.get());
    }
    std::string_view view() const { return std::string_view(bytes_.get(), size_); }

private:
    std::unique_ptr<char[]> bytes_;
    std::size_t size_;
};

std::string Display(std::string_view text) {
    std::string out;
    ftpls::AppendDisplay(out, Exact(text).view());
    return out;
}

TEST(Display, ControlCharactersNeverReachTheTerminal) {
    struct Case {
        const char* why;
        std::string in;
        std::string out;
    };
    const Case cases[] = {
        {"retitle and recolour", "evil\033]0;title\007\033[31m", "evil\\x1b]0;title\\x07\\x1b[31m"},
        {"DEL",
         std::string("del\x7f"
                     "ete"),
         "del\\x7fete"},
        {"line breaks and tab", "a\nb\rc\td", "a\\x0ab\\x0dc\\x09d"},
        {"NUL", std::string("nul\0x", 5), "nul\\x00x"},
        {"C1 CSI written in UTF-8", "c1-\xc2\x9b-x", "c1-\\x9b-x"},
        {"C1 as a lone byte (undecoded)", "c1-\x9b-x", "c1-\\x9b-x"},
        {"U+00A0 is no control", "nb\xc2\xa0sp", "nb\xc2\xa0sp"},
        {"UTF-8 letters pass", "M\xc3\xa4rz \xd0\xaf", "M\xc3\xa4rz \xd0\xaf"},
        {"other lone bytes pass", "M\xe4rz", "M\xe4rz"},
        {"a backslash is kept as it is", "a\\b", "a\\b"},
        {"right-to-left override", "report\xe2\x80\xaetxt.exe", "report\\u202etxt.exe"},
        {"embeddings and overrides", "\xe2\x80\xaa\xe2\x80\xad", "\\u202a\\u202d"},
        {"isolates", "\xe2\x81\xa6x\xe2\x81\xa9", "\\u2066x\\u2069"},
        {"line and paragraph separators", "a\xe2\x80\xa8\xe2\x80\xa9", "a\\u2028\\u2029"},
        {"zero width: space, joiner, byte order mark", "z\xe2\x80\x8b\xe2\x80\x8d\xef\xbb\xbf",
         "z\\u200b\\u200d\\ufeff"},
        {"their neighbours pass", "\xe2\x80\x90\xe2\x80\xa7\xe2\x80\xaf\xe2\x81\xaa",
         "\xe2\x80\x90\xe2\x80\xa7\xe2\x80\xaf\xe2\x81\xaa"},
        {"a cut sequence is bytes", "\xe2\x80", "\xe2\\x80"},
    };
    for (const Case& c : cases) EXPECT_EQ(Display(c.in), c.out) << c.why;
}

TEST(Json, ControlAndDeceptiveCharactersAreEscaped) {
    struct Case {
        const char* why;
        std::string in;
        std::string out;
    };
    const Case cases[] = {
        {"C1 CSI in UTF-8", "c\xc2\x9b", "c\\u009b"},
        {"C1 as a lone byte: the byte escape", "c\x9b", "c\\udc9b"},
        {"right-to-left override",
         "a\xe2\x80\xae"
         "b",
         "a\\u202eb"},
        {"zero width space", "a\xe2\x80\x8b", "a\\u200b"},
        {"letters pass", "\xc3\xa9\xc2\xa0\xe6\x97\xa5", "\xc3\xa9\xc2\xa0\xe6\x97\xa5"},
        {"C0 and quotes", "\x1b\"\\", "\\u001b\\\"\\\\"},
        {"DEL passes, as JSON allows", "\x7f", "\x7f"},
    };
    for (const Case& c : cases) {
        std::string out;
        ftpls::AppendJsonString(out, Exact(c.in).view());
        EXPECT_EQ(out, c.out) << c.why;
    }
}

TEST(Display, WidthCountsCharactersNotBytes) {
    EXPECT_EQ(ftpls::DisplayWidth(Exact("M\xc3\xa4rz").view()), 4u);
    EXPECT_EQ(ftpls::DisplayWidth(Exact("M\xe4rz").view()), 4u);
    EXPECT_EQ(ftpls::DisplayWidth(Exact("").view()), 0u);
}

TEST(Csv, EveryByteKeptAndQuotingNeverBroken) {
    struct Case {
        const char* why;
        std::string in;
        std::string out;  // by default
        std::string raw;  // keeping formulas; empty: as `out`
    };
    const Case cases[] = {
        {"plain", "a.txt", "a.txt", ""},
        {"comma", "a,b", "\"a,b\"", ""},
        {"quotes doubled", "say \"hi\"", "\"say \"\"hi\"\"\"", ""},
        {"line breaks inside quotes", "a\r\nb", "\"a\r\nb\"", ""},
        {"escape bytes kept raw", "evil\033[31m", "evil\033[31m", ""},
        {"leading space", " lead", "\" lead\"", ""},
        {"trailing space", "trail ", "\"trail \"", ""},
        {"empty", "", "", ""},
        {"formula", "=HYPERLINK(\"x\")", "\"'=HYPERLINK(\"\"x\"\")\"", "\"=HYPERLINK(\"\"x\"\")\""},
        {"plus", "+1+1", "\"'+1+1\"", "+1+1"},
        {"minus, as Unix modes start", "-rw-r--r--", "\"'-rw-r--r--\"", "-rw-r--r--"},
        {"at", "@SUM(A1)", "\"'@SUM(A1)\"", "@SUM(A1)"},
        {"tab", "\tx", "\"'\tx\"", "\tx"},
        {"carriage return", "\rx", "\"'\rx\"", "\"\rx\""},
        {"only the first byte counts", "a=b-c", "a=b-c", ""},
        {"a quote first is no formula", "'x", "'x", ""},
    };
    for (const Case& c : cases) {
        std::string out, raw;
        ftpls::AppendCsvField(out, Exact(c.in).view(), false);
        ftpls::AppendCsvField(raw, Exact(c.in).view(), true);
        EXPECT_EQ(out, c.out) << c.why;
        EXPECT_EQ(raw, c.raw.empty() ? c.out : c.raw) << c.why;
    }
}

// The code page that --encoding=auto converts from for `listing` (the
// library's MonthCodePage, then FromRevealed), fed whole, in two chunks cut
// at every offset, and one byte at a time: all must agree.
CodePage Detect(std::string_view listing) {
    const Exact exact(listing);
    const std::string_view bytes = exact.view();
    ftpdir::MonthCodePage whole;
    whole.append(bytes);
    const CodePage result = ftpls::FromRevealed(whole.finish());
    for (std::size_t cut = 0; cut <= bytes.size(); ++cut) {
        ftpdir::MonthCodePage two;
        two.append(bytes.substr(0, cut));
        two.append(bytes.substr(cut));
        EXPECT_EQ(ftpls::FromRevealed(two.finish()), result) << "cut at " << cut;
    }
    ftpdir::MonthCodePage single;
    for (const char c : bytes) single.append(std::string_view(&c, 1));
    EXPECT_EQ(ftpls::FromRevealed(single.finish()), result);
    return result;
}

TEST(EncodingAuto, MonthNamesRevealTheCodePage) {
    struct Case {
        const char* why;
        const char* listing;
        CodePage page;
    };
    const Case cases[] = {
        {"German M\xe4r", "-rw-r--r-- 1 a b 9 M\xe4r 12  2021 x\r\n", CodePage::kWindows1252},
        {"French f\xe9vr. with its dot", "-rw-r--r-- 1 a b 9 f\xe9vr. 3  2022 x\n",
         CodePage::kWindows1252},
        {"Czech \xfano (ISO-8859-2)", "-rw-r--r-- 1 a b 9 \xfano 3  2022 x\n",
         CodePage::kWindows1250},
        {"Polish pa\x9f", "-rw-r--r-- 1 a b 9 pa\x9f 3  2022 x\n", CodePage::kWindows1250},
        {"Russian in Windows-1251", "-rw-r--r-- 1 a b 9 \xff\xed\xe2  9  2023 x\n",
         CodePage::kWindows1251},
        {"Russian in KOI8-R", "-rw-r--r-- 1 a b 9 \xd1\xce\xd7  9  2023 x\n", CodePage::kKoi8R},
        {"genitive in KOI8-R", "-rw-r--r-- 1 a b 9 \xcd\xc1\xd1  9  2023 x", CodePage::kKoi8R},
        {"no month name", "-rw-r--r-- 1 a b 9 Jan  9  2023 \xe9t\xe9\n", CodePage::kWindows1252},
        {"UTF-8 month names convert nothing", "x 9 f\xc3\xa9vr. 3 2022 y\n",
         CodePage::kWindows1252},
        {"inside a longer token it is no month", "x \xff\xed\xe2.txt\n", CodePage::kWindows1252},
        {"most tokens win", "\xff\xed\xe2 \xf4\xe5\xe2 M\xe4r\n", CodePage::kWindows1251},
        {"an overlong token is skipped",
         "\xff\xed\xe2\xff\xed\xe2\xff\xed\xe2\xff\xed\xe2\xff\xed\xe2\xff\xed\xe2\xff\xed\xe2"
         "\xff\xed\xe2\xff\xed\xe2\xff\xed\xe2\xff\xed\xe2\xff\n",
         CodePage::kWindows1252},
    };
    for (const Case& c : cases) EXPECT_EQ(Detect(c.listing), c.page) << c.why;
}

TEST(EncodingAuto, FinishForgetsTheLastListing) {
    ftpdir::MonthCodePage d;
    d.append("\xd1\xce\xd7 ");
    EXPECT_EQ(d.finish(), ftpdir::CodePage::koi8r);
    d.append("\xd1\xce");  // an open token ends with its listing
    EXPECT_EQ(d.finish(), ftpdir::CodePage::unknown);
    d.append("\xd7 ");
    EXPECT_EQ(d.finish(), ftpdir::CodePage::unknown);
}

TEST(TextDecoder, AutoKeepsUtf8AndConvertsTheRest) {
    struct Case {
        const char* why;
        CodePage page;
        std::string in;
        std::string out;
    };
    const Case cases[] = {
        {"valid UTF-8 passes", CodePage::kWindows1251, "r\xc3\xa9sum\xc3\xa9",
         "r\xc3\xa9sum\xc3\xa9"},
        {"ASCII passes", CodePage::kKoi8R, "plain.txt", "plain.txt"},
        {"Windows-1252", CodePage::kWindows1252, "M\xe4rz \x80", "M\xc3\xa4rz \xe2\x82\xac"},
        {"Windows-1251", CodePage::kWindows1251, "\xff\xed\xe2", "\xd1\x8f\xd0\xbd\xd0\xb2"},
        {"KOI8-R", CodePage::kKoi8R, "\xd1\xce\xd7", "\xd1\x8f\xd0\xbd\xd0\xb2"},
        {"Windows-1250", CodePage::kWindows1250, "\xfano", "\xc3\xbano"},
        {"undefined byte", CodePage::kWindows1251, "a\x98", "a\xef\xbf\xbd"},
    };
    for (const Case& c : cases) {
        ftpls::TextDecoder decoder;
        ASSERT_TRUE(decoder.Configure("auto"));
        decoder.SetRevealed(c.page);
        EXPECT_EQ(decoder.Decode(Exact(c.in).view()), c.out) << c.why;
    }
    ftpls::TextDecoder none;
    ASSERT_TRUE(none.Configure("none"));
    EXPECT_EQ(none.Decode("M\xe4rz"), "M\xe4rz");
    EXPECT_FALSE(none.Configure("NO-SUCH-CODE-PAGE"));
}

// argv from a list of words.
bool Parse(std::vector<std::string> words, ftpls::Options& options, std::string& error) {
    words.insert(words.begin(), "ftpls");
    std::vector<char*> argv;
    for (std::string& w : words) argv.push_back(&w[0]);
    return ftpls::ParseCommandLine(static_cast<int>(argv.size()), argv.data(), options, error);
}

TEST(Options, EachOptionReachesItsField) {
    ftpls::Options o;
    std::string error;
    ASSERT_TRUE(Parse({"-l", "--classic", "--keep-versions", "--csv-raw", "--encoding", "none",
                       "--list", "--ssl", "--connect-timeout=5", "--max-time", "30",
                       "--save-raw=raw.txt", "--user=ann", "--no-netrc", "--netrc-file=n",
                       "--cacert=ca.pem", "--capath", "certs", "--insecure", "--verbose", "--csv",
                       "f1", "-", "--", "-x"},
                      o, error))
        << error;
    EXPECT_TRUE(o.attributes && o.classic && o.keepVersions && o.csvRaw && o.ssl);
    EXPECT_EQ(o.encoding, "none");
    EXPECT_EQ(o.command, ftpls::Command::kList);
    EXPECT_EQ(o.connectTimeoutMs, 5000);
    EXPECT_EQ(o.maxTimeMs, 30000);
    EXPECT_EQ(o.saveRaw, "raw.txt");
    EXPECT_EQ(o.user.value_or(""), "ann");
    EXPECT_TRUE(o.netrc);  // --netrc-file after --no-netrc
    EXPECT_EQ(o.netrcFile, "n");
    EXPECT_EQ(o.caCert, "ca.pem");
    EXPECT_EQ(o.caPath, "certs");
    EXPECT_TRUE(o.insecure && o.verbose);
    EXPECT_EQ(o.format, ftpls::Format::kCsv);
    EXPECT_EQ(o.files, (std::vector<std::string>{"f1", "-", "-x"}));
    ftpls::Options limited;
    ASSERT_TRUE(Parse({"--max-line-length=64"}, limited, error)) << error;
    EXPECT_EQ(limited.maxLineLength, 64u);
}

TEST(Options, UsageErrors) {
    struct Case {
        std::vector<std::string> words;
        const char* error;
    };
    const Case cases[] = {
        {{"--mlsd", "--list"}, "--mlsd and --list exclude each other"},
        {{"--max-time=0"}, "invalid number of seconds '0' for --max-time"},
        {{"--connect-timeout=2s"}, "invalid number of seconds '2s' for --connect-timeout"},
        {{"--max-line-length=1k"}, "invalid number of bytes '1k' for --max-line-length"},
        {{"--save-raw="}, "option '--save-raw' needs a file name"},
        {{"--ssl=yes"}, "option '--ssl' takes no argument"},
        {{"-lx"}, "unknown option '-x'"},
        {{"-l-"}, "unknown option '--'"},
        {{"--sort=newest"}, "invalid sort key 'newest' (expected name, size or time)"},
        {{"--max-time"}, "option '--max-time' needs an argument"},
        {{"--user="}, "option '--user' needs a user name"},
        {{"--netrc-file="}, "option '--netrc-file' needs a file name"},
    };
    for (const Case& c : cases) {
        ftpls::Options o;
        std::string error;
        EXPECT_FALSE(Parse(c.words, o, error));
        EXPECT_EQ(error, c.error);
    }
}

TEST(Options, ShortOptionsCombine) {
    ftpls::Options o;
    std::string error;
    ASSERT_TRUE(Parse({"-lh1r", "-V", "f"}, o, error)) << error;
    EXPECT_TRUE(o.attributes && o.human && o.namesOnly && o.reverse && o.version);
    EXPECT_FALSE(o.help);  // -h is --human-readable; help is --help alone
    ASSERT_TRUE(Parse({"--sort=time", "--sort", "size"}, o, error)) << error;
    EXPECT_EQ(o.sort, ftpls::SortKey::kSize);
}

TEST(Options, SecondsTakeFractionsAndDefaultsHold) {
    ftpls::Options defaults;
    EXPECT_EQ(defaults.connectTimeoutMs, 30000);
    EXPECT_EQ(defaults.idleTimeoutMs, 60000);
    EXPECT_EQ(defaults.maxTimeMs, 0);
    struct Case {
        const char* value;
        long ms;  // 0: a usage error
    };
    const Case cases[] = {
        {"0.5", 500},   {"1", 1000},   {".25", 250},
        {"2.", 2000},   {"0.001", 1},  {"999999.999", 999999999},
        {"0", 0},       {"0.0001", 0}, {"1.2.3", 0},
        {"", 0},        {"-1", 0},     {"1e3", 0},
        {"1234567", 0}, {".", 0},
    };
    for (const Case& c : cases) {
        ftpls::Options o;
        std::string error;
        const bool ok = Parse({std::string("--idle-timeout=") + c.value}, o, error);
        EXPECT_EQ(ok, c.ms != 0) << c.value;
        if (ok) {
            EXPECT_EQ(o.idleTimeoutMs, c.ms) << c.value;
        } else {
            EXPECT_EQ(error, std::string("invalid number of seconds '") + c.value +
                                 "' for --idle-timeout");
        }
    }
}

TEST(Options, EncodingDefaultsByFormat) {
    ftpls::Options o;
    EXPECT_EQ(ftpls::EffectiveEncoding(o), "auto");
    o.classic = true;
    EXPECT_EQ(ftpls::EffectiveEncoding(o), "none");
    o = ftpls::Options();
    o.format = ftpls::Format::kJson;
    EXPECT_EQ(ftpls::EffectiveEncoding(o), "none");
    o.encoding = "auto";
    EXPECT_EQ(ftpls::EffectiveEncoding(o), "auto");
}

TEST(Options, HelpListsEveryOptionWithinEightyColumns) {
    const std::string help = ftpls::HelpText();
    for (const char* name :
         {"--classic", "--keep-versions", "--csv-raw", "--encoding=NAME", "--mlsd", "--list",
          "--ssl", "--connect-timeout=SECONDS", "--idle-timeout=SECONDS", "--max-time=SECONDS",
          "default 30", "default 60", "--save-raw=FILE", "\\xHH", "--user=NAME", "--no-netrc",
          "--netrc-file=FILE", "--cacert=FILE", "--capath=DIR", "--insecure", "--verbose",
          "FTPLS_PASSWORD", "implicit TLS", "explicit TLS"}) {
        EXPECT_NE(help.find(name), std::string::npos) << name;
    }
    std::size_t start = 0;
    while (start < help.size()) {
        const std::size_t end = help.find('\n', start);
        EXPECT_LE(end - start, 80u) << help.substr(start, end - start);
        start = end + 1;
    }
}

// What Output writes for `entries`.
std::string Write(ftpls::Format format, bool extended, const std::vector<ftpdir::Entry>& entries) {
    std::FILE* file = std::tmpfile();
    EXPECT_NE(file, nullptr);
    ftpls::TextDecoder decoder;
    decoder.Configure(format == ftpls::Format::kTable ? "auto" : "none");
    ftpls::Output output(file, format, false, extended, false, decoder);
    output.Begin();
    output.Listing("x", entries);
    output.End();
    EXPECT_TRUE(output.Flush());
    std::string text(static_cast<std::size_t>(std::ftell(file)), '\0');
    std::rewind(file);
    EXPECT_EQ(std::fread(&text[0], 1, text.size(), file), text.size());
    std::fclose(file);
    return text;
}

ftpdir::Entry MakeEntry(std::optional<ftpdir::Date> date, std::optional<ftpdir::Time> time,
                        bool utc = false) {
    ftpdir::Entry e;
    e.name = "n";
    e.size = 7;
    e.date = date;
    e.time = time;
    e.utc = utc;
    e.format = ftpdir::Format::mlsd;
    return e;
}

TEST(Output, ModifiedIsIso8601UpToWhatTheListingTells) {
    struct Case {
        const char* why;
        ftpdir::Entry entry;
        const char* json;  // the keys from "second" on
    };
    const ftpdir::Date day{2002, 1, 15};
    const Case cases[] = {
        {"date and time", MakeEntry(day, ftpdir::Time{10, 30}),
         "\"second\": null, \"target\": \"\", \"owner\": \"\", \"group\": \"\", \"format\": "
         "\"mlsd\", \"modified\": \"2002-01-15T10:30\"}"},
        {"seconds, UTC", MakeEntry(day, ftpdir::Time{10, 30, 45}, true),
         "\"second\": 45, \"target\": \"\", \"owner\": \"\", \"group\": \"\", \"format\": "
         "\"mlsd\", \"modified\": \"2002-01-15T10:30:45Z\"}"},
        {"the date alone", MakeEntry(day, std::nullopt, true),
         "\"second\": null, \"target\": \"\", \"owner\": \"\", \"group\": \"\", \"format\": "
         "\"mlsd\", \"modified\": \"2002-01-15\"}"},
        {"no date", MakeEntry(std::nullopt, ftpdir::Time{1, 2}),
         "\"second\": null, \"target\": \"\", \"owner\": \"\", \"group\": \"\", \"format\": "
         "\"mlsd\", \"modified\": null}"},
    };
    for (const Case& c : cases) {
        const std::string json = Write(ftpls::Format::kJson, true, {c.entry});
        EXPECT_NE(json.find(c.json), std::string::npos) << c.why << "\n" << json;
    }
}

TEST(Output, ClassicColumnsAndExtendedColumns) {
    const std::vector<ftpdir::Entry> one = {MakeEntry(ftpdir::Date{2002, 1, 15}, std::nullopt)};
    EXPECT_EQ(Write(ftpls::Format::kCsv, false, one),
              "name,attributes,size,isDir,isLink,year,month,day,hour,minute\r\n"
              "n,,7,0,0,2002,1,15,,\r\n");
    EXPECT_EQ(Write(ftpls::Format::kCsv, true, one),
              "name,attributes,size,isDir,isLink,year,month,day,hour,minute,second,target,"
              "owner,group,format,modified\r\n"
              "n,,7,0,0,2002,1,15,,,,,,,mlsd,2002-01-15\r\n");
}

TEST(Output, TableShowsLinkTargetsEscaped) {
    ftpdir::Entry link = MakeEntry(ftpdir::Date{2002, 1, 15}, ftpdir::Time{9, 5, 7});
    link.isLink = true;
    link.name = "latest";
    link.target = "\033[2Jv1.4";
    ftpdir::Entry dir = MakeEntry(std::nullopt, std::nullopt);
    dir.isDir = true;
    dir.size = -1;
    dir.name = "d\xe9j\xe0";  // Windows-1252, no month revealed it: the default
    EXPECT_EQ(Write(ftpls::Format::kTable, true, {link, dir}),
              "l 7 2002-01-15 09:05:07 latest -> \\x1b[2Jv1.4\n"
              "d -                     d\xc3\xa9j\xc3\xa0\n");
}

TEST(Url, PasswordsNeverShownInAnyForm) {
    struct Case {
        const char* url;
        const char* shown;
    };
    const Case cases[] = {
        {"ftp://ann:secret@host/pub/", "ftp://ann@host/pub/"},
        {"ftp://ann:se/cr/et@host/pub/", "ftp://ann@host/pub/"},
        {"ftp://ann:se?cret@host/", "ftp://ann@host/"},
        {"ftp://ann:se#cret@host", "ftp://ann@host"},
        {"ftp://ann:p@ss@host/", "ftp://ann@host/"},
        {"ftp://ann:p/@s@host:21/a@b/", "ftp://ann@host:21/a@b/"},
        {"ftp://ann:se%2Fcret@host/", "ftp://ann@host/"},
        {"ftp://ann:@host/", "ftp://ann@host/"},
        {"ftp://:secret@host/", "ftp://@host/"},
        {"FTPS://ann:secret@[::1]:990/", "FTPS://ann@[::1]:990/"},
        {"ftp://host:21/dir@x/", "ftp://host:21/dir@x/"},
        {"ftp://[::1]/dir@x/", "ftp://[::1]/dir@x/"},
        {"ftp://ann@host/", "ftp://ann@host/"},
        {"http://ann:secret@host/", "http://ann@host/"},
    };
    for (const Case& c : cases) EXPECT_EQ(ftpls::RedactUrl(c.url), c.shown) << c.url;
}

TEST(Url, SplitDecodesTheLoginAndRefusesWhatCannotBeListed) {
    struct Case {
        const char* url;
        const char* error;           // nullptr: split; then the parts
        const char* user = nullptr;  // nullptr: none
        const char* password = nullptr;
        const char* withoutLogin = nullptr;
    };
    const Case cases[] = {
        {"ftp://ann:se%2Fc%20ret@host:2121/pub/", nullptr, "ann", "se/c ret",
         "ftp://host:2121/pub/"},
        {"ftp://a%40b@host", nullptr, "a@b", nullptr, "ftp://host"},
        {"FTPS://[::1]:990/x", nullptr, nullptr, nullptr, "ftps://[::1]:990/x"},
        {"ftp://ann:100%@host/", nullptr, "ann", "100%", "ftp://host/"},
        {"ftp://host:21/dir@x/", nullptr, nullptr, nullptr, "ftp://host:21/dir@x/"},
        {"ftp://ann:se/cret@host/",
         "the password holds a raw '/', '?' or '#': write them as "
         "%2F, %3F and %23"},
        {"ftp://host/a b/",
         "a URL cannot hold a space or a control character (write a space "
         "as %20)"},
        {"ftp://host/a\tb/",
         "a URL cannot hold a space or a control character (write a space "
         "as %20)"},
        {"ftp:///pub/", "the URL names no host"},
        {"ftp://ann@/pub/", "the URL names no host"},
        {"ftp://host:ftp/", "invalid port 'ftp'"},
    };
    for (const Case& c : cases) {
        ftpls::UrlParts parts;
        std::string error;
        const bool ok = ftpls::SplitUrl(c.url, parts, error);
        if (c.error != nullptr) {
            EXPECT_FALSE(ok) << c.url;
            EXPECT_EQ(error, c.error) << c.url;
            continue;
        }
        ASSERT_TRUE(ok) << c.url << ": " << error;
        EXPECT_EQ(parts.user.value_or("(none)"), c.user ? c.user : "(none)") << c.url;
        EXPECT_EQ(parts.password.value_or("(none)"), c.password ? c.password : "(none)") << c.url;
        EXPECT_EQ(ftpls::UrlWithoutLogin(parts), c.withoutLogin) << c.url;
    }
}

TEST(Netrc, APasswordGoesOnlyWithItsOwnLogin) {
    const std::string text =
        "# logins\n"
        "machine files.example login ann password \"two words\" account x\n"
        "macdef init\n"
        "machine inside.macro login eve password stolen\n"
        "\n"
        "machine FILES.example login bob password b0b\n"
        "machine nologin.example password orphan\n"
        "default login dflt password d3f\n";
    const std::vector<ftpls::NetrcEntry> entries = ftpls::ParseNetrc(Exact(text).view());
    struct Case {
        const char* why;
        const char* host;
        const char* user;   // nullptr: the URL names none
        const char* login;  // nullptr: no entry applies
        const char* password;
    };
    const Case cases[] = {
        {"no user: the host's first entry", "files.example", nullptr, "ann", "two words"},
        {"hosts compare without case", "Files.Example", "bob", "bob", "b0b"},
        {"the named user's own entry", "files.example", "bob", "bob", "b0b"},
        {"another user's password is never taken", "files.example", "carol", nullptr, nullptr},
        {"default only without a named user", "other.example", nullptr, "dflt", "d3f"},
        {"default never for a named user", "other.example", "dflt", nullptr, nullptr},
        {"an entry without login gives nothing", "nologin.example", "ann", nullptr, nullptr},
        {"a macro body holds no entries", "inside.macro", "eve", nullptr, nullptr},
    };
    for (const Case& c : cases) {
        const std::optional<std::string> user =
            c.user ? std::optional<std::string>(c.user) : std::nullopt;
        const ftpls::NetrcEntry* e = ftpls::FindNetrc(entries, c.host, user);
        if (c.login == nullptr) {
            EXPECT_EQ(e, nullptr) << c.why;
            continue;
        }
        ASSERT_NE(e, nullptr) << c.why;
        EXPECT_EQ(e->login.value_or(""), c.login) << c.why;
        EXPECT_EQ(e->password.value_or(""), c.password) << c.why;
    }
}

TEST(Login, WhereUserAndPasswordComeFrom) {
    struct Case {
        const char* why;
        const char* url;
        const char* user;      // --user; nullptr: none
        const char* password;  // FTPLS_PASSWORD; nullptr: unset
        const char* login;     // "user:password"; "anonymous": no user; else the error
    };
    const Case cases[] = {
        {"the URL's user and password", "ftp://ann:pw@h/", "bob", "env", "ann:pw"},
        {"the URL's user, FTPLS_PASSWORD", "ftp://ann@h/", "bob", "env", "ann:env"},
        {"--user where the URL names none", "ftp://h/", "bob", "env", "bob:env"},
        {"no user: anonymous, FTPLS_PASSWORD unused", "ftp://h/", nullptr, "env", "anonymous"},
        {"anonymous needs no password", "ftp://anonymous@h/", nullptr, nullptr, "anonymous:"},
        {"no password and no prompt", "ftp://ann@h/", nullptr, nullptr,
         "no password for ann (set FTPLS_PASSWORD, put it in the netrc file, or run on a "
         "terminal)"},
        {"a line break would inject a command", "ftp://ann:pw%0D%0ADELE%20x@h/", nullptr, nullptr,
         "the user name or password holds a line break or NUL"},
        {"in the user too", "ftp://a%0Ab@h/", nullptr, "pw",
         "the user name or password holds a line break or NUL"},
    };
    for (const Case& c : cases) {
        ftpls::LoginSource::Settings settings;
        settings.netrc = false;
        settings.prompt = false;
        if (c.user) settings.user = c.user;
        if (c.password) settings.environmentPassword = c.password;
        ftpls::LoginSource source(settings);
        ftpls::UrlParts parts;
        std::string error;
        ASSERT_TRUE(ftpls::SplitUrl(c.url, parts, error)) << c.why;
        ftpls::Login login;
        const bool ok = source.For(parts, login, error);
        const std::string got = !ok          ? error
                                : login.user ? *login.user + ":" + login.password
                                             : "anonymous";
        EXPECT_EQ(got, c.login) << c.why;
    }
}

TEST(Netrc, OddFilesNeverFail) {
    for (const char* text : {"", "machine", "login ann password x", "machine h login",
                             "machine h password \"open quote", "macdef m\nno end",
                             "machine h login a\\ b password \"a\\\"b\""}) {
        const std::vector<ftpls::NetrcEntry> entries = ftpls::ParseNetrc(Exact(text).view());
        EXPECT_LE(entries.size(), 1u) << text;
    }
    const auto quoted = ftpls::ParseNetrc("machine h login a password \"q\\\"x\"");
    ASSERT_EQ(quoted.size(), 1u);
    EXPECT_EQ(quoted[0].password.value_or(""), "q\"x");
}

TEST(Output, HumanSizesRoundUpAsLsDoes) {
    struct Case {
        std::int64_t size;
        const char* shown;
    };
    const Case cases[] = {
        {0, "0"},
        {1023, "1023"},
        {1024, "1.0K"},
        {1025, "1.1K"},
        {10239, "10K"},  // 9.999K rounds up to 10, shown without a decimal
        {10240, "10K"},
        {10241, "11K"},
        {1048575, "1.0M"},  // 1023.999K rounds up into the
                            // next unit
        {1048576, "1.0M"},
        {5368709120, "5.0G"},
        {1099511627776, "1.0T"},
        {INT64_MAX, "8.0E"},
    };
    for (const Case& c : cases) EXPECT_EQ(ftpls::HumanSize(c.size), c.shown) << c.size;
}

TEST(Output, SortKeepsTiesInNameOrder) {
    auto entry = [](const char* name, std::int64_t size, std::optional<ftpdir::Date> date,
                    std::optional<ftpdir::Time> time) {
        ftpdir::Entry e = MakeEntry(date, time);
        e.name = name;
        e.size = size;
        return e;
    };
    const ftpdir::Date jan{2002, 1, 15}, feb{2002, 2, 1};
    const std::vector<ftpdir::Entry> listed = {
        entry("b", 10, jan, ftpdir::Time{10, 30}),
        entry("a", -1, std::nullopt, std::nullopt),
        entry("C", 10, jan, ftpdir::Time{10, 30, 5}),
        entry("\xe4", 2000, feb, std::nullopt),
        entry("d", 10, jan, std::nullopt),
    };
    struct Case {
        ftpls::SortKey key;
        bool reverse;
        const char* order;
    };
    const Case cases[] = {
        {ftpls::SortKey::kNone, false, "b a C \xe4 d"},
        {ftpls::SortKey::kNone, true, "d \xe4 C a b"},
        {ftpls::SortKey::kName, false, "C a b d \xe4"},  // bytes, unsigned
        {ftpls::SortKey::kSize, false, "\xe4 C b d a"},  // no size last
        {ftpls::SortKey::kTime, false, "\xe4 C b d a"},  // seconds count, no date last
        {ftpls::SortKey::kTime, true, "a d b C \xe4"},
    };
    for (const Case& c : cases) {
        std::vector<ftpdir::Entry> entries = listed;
        ftpls::SortEntries(entries, c.key, c.reverse);
        std::string order;
        for (const ftpdir::Entry& e : entries) order += (order.empty() ? "" : " ") + e.name;
        EXPECT_EQ(order, c.order) << static_cast<int>(c.key) << " " << c.reverse;
    }
}

TEST(Output, TableTypesAndQuotedNames) {
    struct Case {
        const char* why;
        ftpdir::Format format;
        const char* attributes;
        const char* name;
        const char* row;  // type, size, no date or time (8 spaces), name
    };
    const Case cases[] = {
        {"character device", ftpdir::Format::unixStyle, "crw-rw-rw-", "null", "c 7        null\n"},
        {"FIFO", ftpdir::Format::unixStyle, "prw-r--r--", "f", "p 7        f\n"},
        {"socket by numeric mode", ftpdir::Format::unixNumeric, "0140755", "s", "s 7        s\n"},
        {"block device by numeric mode", ftpdir::Format::unixNumeric, "0060660", "b",
         "b 7        b\n"},
        {"plain numeric mode", ftpdir::Format::unixNumeric, "0100644", "f", "- 7        f\n"},
        {"MLSD perm is no mode", ftpdir::Format::mlsd, "cdelmp", "x", "- 7        x\n"},
        {"leading space", ftpdir::Format::unixStyle, "-rw-r--r--", " x", "- 7        ' x'\n"},
        {"trailing space and a quote", ftpdir::Format::unixStyle, "-", "it's ",
         "- 7        \"it's \"\n"},
        {"both quotes", ftpdir::Format::unixStyle, "-", "a'b\" ", "- 7        'a'\\''b\" '\n"},
        {"inner spaces stay bare", ftpdir::Format::unixStyle, "-", "a b", "- 7        a b\n"},
    };
    for (const Case& c : cases) {
        ftpdir::Entry e = MakeEntry(std::nullopt, std::nullopt);
        e.format = c.format;
        e.attributes = c.attributes;
        e.name = c.name;
        EXPECT_EQ(Write(ftpls::Format::kTable, true, {e}), c.row) << c.why;
    }
}

}  // namespace
