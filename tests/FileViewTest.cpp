// The file view's lines: BASIC programs listed back to the lines they were
// typed as, the other forms (hex dump, text, records), and the line a
// broken chain ends with.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "image/FileView.h"

namespace {

// BASIC V2's tokenizer, as the C64 turns a typed line into a program line:
// at each place outside quotes, the first keyword of the token table that
// matches becomes its token; after REM nothing does. The line number and
// the spaces after it are not part of the stored text.
std::vector<std::uint8_t> Tokenize(const std::string& text) {
  std::vector<std::uint8_t> out;
  bool quoted = false, remark = false;
  for (std::size_t i = 0; i < text.size();) {
    if (!quoted && !remark) {
      int token = 0;
      for (int t = 0x80; t <= 0xCB && token == 0; ++t) {
        const char* k = BasicKeyword(static_cast<std::uint8_t>(t));
        if (text.compare(i, std::strlen(k), k) == 0) token = t;
      }
      if (token) {
        out.push_back(static_cast<std::uint8_t>(token));
        i += std::strlen(BasicKeyword(static_cast<std::uint8_t>(token)));
        remark = token == 0x8F;
        continue;
      }
    }
    if (text[i] == '"') quoted = !quoted;
    out.push_back(static_cast<std::uint8_t>(text[i++]));
  }
  return out;
}

// A PRG of the typed lines ("10 PRINT X"), loaded at $0801 and linked as
// the C64 links them.
std::vector<std::uint8_t> Program(const std::vector<std::string>& lines, std::uint16_t load = 0x0801) {
  std::vector<std::uint8_t> prg{static_cast<std::uint8_t>(load), static_cast<std::uint8_t>(load >> 8)};
  for (const std::string& line : lines) {
    const std::size_t space = line.find(' ');
    const unsigned number = std::stoul(line.substr(0, space));
    std::vector<std::uint8_t> text = Tokenize(line.substr(line.find_first_not_of(' ', space)));
    const std::size_t next = load + (prg.size() - 2) + 4 + text.size() + 1;
    prg.insert(prg.end(), {static_cast<std::uint8_t>(next), static_cast<std::uint8_t>(next >> 8),
                           static_cast<std::uint8_t>(number), static_cast<std::uint8_t>(number >> 8)});
    prg.insert(prg.end(), text.begin(), text.end());
    prg.push_back(0);
  }
  prg.insert(prg.end(), {0, 0});
  return prg;
}

DirEntry Entry(std::uint8_t type, std::uint8_t recordLength = 0) {
  DirEntry e;
  e.Bytes[2] = type;
  e.Bytes[23] = recordLength;
  return e;
}

FileBytes Bytes(std::vector<std::uint8_t> bytes) {
  FileBytes file;
  file.bytes = std::move(bytes);
  return file;
}

std::vector<std::string> Texts(const std::vector<C64Line>& lines) {
  std::vector<std::string> texts;
  for (const C64Line& line : lines) {
    std::string text;
    AppendC64LineUtf8(text, line);
    texts.push_back(text);
  }
  return texts;
}

std::vector<std::string> View(const DirEntry& entry, const FileBytes& file, bool hex = false,
                              CharSet set = CharSet::UpperGraphics) {
  return Texts(FileViewLines(entry, file, set, hex));
}

TEST(FileView, BasicProgramsListBackToTheirLines) {
  const std::vector<std::vector<std::string>> programs = {
      {"10 PRINT \"HELLO, WORLD\"", "20 GOTO 10"},
      {"0 REM", "1 REM PRINT GOTO IS NOT TOKENIZED HERE", "63999 END"},
      {"10 FOR I=1 TO 10 STEP 2:PRINT I;:NEXT I", "20 IF A>=B AND NOT C OR D<E THEN 40",
       "30 ON X GOSUB 100,200:RETURN", "40 GO TO 10"},
      {"10 INPUT#1,A$:INPUT \"NAME\";N$:PRINT#4,CHR$(65)LEFT$(A$,2)RIGHT$(A$,1)MID$(A$,2,1)",
       "20 OPEN 1,8,15,\"I0\":CLOSE 1:GET A$:LOAD\"X\",8:SAVE\"Y\",8:VERIFY\"Z\",8",
       "30 A=SGN(X)+INT(X)-ABS(X)*USR(X)/FRE(0)+POS(0)+SQR(4)+RND(1)+LOG(2)+EXP(1)",
       "40 A=COS(0)+SIN(0)+TAN(0)+ATN(1)+PEEK(1)+LEN(A$)+VAL(\"1\")+ASC(\"A\")",
       "50 PRINT TAB(5)SPC(2)STR$(9):DEF FN F(X)=X:A=FN F(2):POKE 53280,0:WAIT 1,1",
       "60 DIM A(10):READ A:DATA 1,2,3:LET B=2:RESTORE:SYS 64738:CMD 4:CONT:LIST:CLR:NEW:RUN:STOP"},
      {"10 PRINT \"IF THEN GOTO\";\"A\"+\"B\"", "20 REM \"QUOTE IN A REMARK"},
      {"5 X=1:Y=2"},
  };
  for (const auto& lines : programs) {
    const FileBytes file = Bytes(Program(lines));
    EXPECT_EQ(NaturalViewForm(Entry(0x82), file), ViewForm::Basic);
    EXPECT_EQ(View(Entry(0x82), file), lines);
  }
}

TEST(FileView, BasicShowsQuotedBytesAndPiAsTheirGlyphs) {
  // 10 PRINT"<clear><A token byte>"<pi>:PRINT
  std::vector<std::uint8_t> prg{0x01, 0x08, 0x0F, 0x08, 0x0A, 0x00, 0x99, '"', 0x93, 0xC1, 0x99, '"',
                                0xFF, ':', 0x99, 0x00, 0x00, 0x00};
  std::vector<C64Line> lines;
  ASSERT_TRUE(ListBasic(prg, CharSet::UpperGraphics, lines));
  ASSERT_EQ(lines.size(), 1u);
  std::vector<std::uint8_t> glyphs;
  for (const C64Cell& cell : lines[0]) glyphs.push_back(cell.glyph);
  const auto g = [](std::uint8_t b) { return QuotedGlyph(b); };
  const std::vector<std::uint8_t> expected{g('1'), g('0'), g(' '), g('P'), g('R'), g('I'), g('N'), g('T'),
                                           g('"'), g(0x93), g(0xC1), g(0x99), g('"'), g(0xFF), g(':'),
                                           g('P'), g('R'), g('I'), g('N'), g('T')};
  EXPECT_EQ(glyphs, expected);
  EXPECT_EQ(lines[0][9].glyph & 0x80, 0x80);  // the clear-screen code in reverse
  EXPECT_EQ(lines[0][13].text, U'π');
  // In the lower/upper set the keywords read as the C64 shows them there.
  ASSERT_TRUE(ListBasic(prg, CharSet::LowerUpper, lines));
  EXPECT_EQ(lines[0][3].text, U'p');
}

TEST(FileView, ProgramsThatAreNoBasicShowTheirLoadAddressAndHex) {
  const std::vector<std::uint8_t> good = Program({"10 PRINT", "20 END"});
  const auto changed = [&](std::size_t at, std::uint8_t value) {
    std::vector<std::uint8_t> p = good;
    p[at] = value;
    return p;
  };
  const struct {
    const char* what;
    std::vector<std::uint8_t> bytes;
  } cases[] = {
      {"loaded elsewhere", Program({"10 PRINT"}, 0x1001)},
      {"link backwards", changed(2, 0x01)},
      {"link past the file", changed(3, 0x09)},
      {"no end byte before the next line", changed(7, 0x20)},
      {"no end link", std::vector<std::uint8_t>(good.begin(), good.end() - 2)},
      {"no line at all", {0x01, 0x08, 0x00, 0x00}},
      {"too short", {0x01, 0x08, 0x00}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const FileBytes file = Bytes(c.bytes);
    EXPECT_EQ(NaturalViewForm(Entry(0x82), file), ViewForm::Hex);
    const std::vector<std::string> view = View(Entry(0x82), file);
    ASSERT_FALSE(view.empty());
    EXPECT_EQ(view[0].rfind("LOAD ADDRESS $", 0), 0u);
    EXPECT_EQ(view.size(), 1 + (c.bytes.size() - 2 + 7) / 8);
  }
}

TEST(FileView, HexDumpRows) {
  std::vector<std::uint8_t> prg{0x00, 0xC0};
  for (int i = 0; i < 9; ++i) prg.push_back(static_cast<std::uint8_t>('A' + i));
  prg.push_back(0x0D);
  EXPECT_EQ(View(Entry(0x82), Bytes(prg)),
            (std::vector<std::string>{"LOAD ADDRESS $C000", "C000  41 42 43 44 45 46 47 48  ABCDEFGH",
                                      "C008  49 0D                    I␍"}));
  // A text file's hex dump counts from 0; the letters read the same in both sets.
  EXPECT_EQ(View(Entry(0x81), Bytes({'H', 'I'}), true, CharSet::LowerUpper),
            (std::vector<std::string>{"0000  48 49                    hi"}));
  // Addresses wrap as memory does.
  EXPECT_EQ(View(Entry(0x82), Bytes({0xFC, 0xFF, 1, 2, 3, 4, 5, 6, 7, 8, 9}))[2].substr(0, 4), "0004");
}

TEST(FileView, TextAsTheC64PrintsIt) {
  std::vector<std::uint8_t> text;
  for (const char c : std::string("HELLO\rWORLD\r\r")) text.push_back(static_cast<std::uint8_t>(c));
  text.push_back(0x05);  // white: a control code, shown reversed
  text.push_back('!');
  for (int i = 0; i < 45; ++i) text.push_back('X');
  const std::vector<C64Line> lines = FileViewLines(Entry(0x81), Bytes(text), CharSet::UpperGraphics);
  const std::vector<std::string> texts = Texts(lines);
  ASSERT_EQ(texts.size(), 5u);
  EXPECT_EQ(texts[0], "HELLO");
  EXPECT_EQ(texts[1], "WORLD");
  EXPECT_EQ(texts[2], "");
  EXPECT_EQ(lines[3].size(), 40u);  // the screen's width
  EXPECT_EQ(lines[3][0].glyph, QuotedGlyph(0x05));
  EXPECT_EQ(lines[3][0].glyph & 0x80, 0x80);
  EXPECT_EQ(texts[4], "XXXXXXX");
  // USR files read the same; the switch gives the hex dump.
  EXPECT_EQ(View(Entry(0x83), Bytes(text)), texts);
  EXPECT_EQ(View(Entry(0x81), Bytes(text), true).size(), (text.size() + 7) / 8);
  EXPECT_EQ(NaturalViewForm(Entry(0x81), Bytes(text)), ViewForm::Text);
  EXPECT_TRUE(View(Entry(0x81), Bytes({})).empty());
}

TEST(FileView, RelativeFilesShowTheirRecords) {
  // Control codes among the characters show as quote mode shows them.
  EXPECT_EQ(View(Entry(0x84, 3), Bytes({1, 2, 3, 'D', 'E', 'F', 0xFF})),
            (std::vector<std::string>{"RECORD LENGTH 3", "    1  01 02 03                 ␁␂␃",
                                      "    2  44 45 46                 DEF", "    3  FF                       π"}));
  // A record longer than a row goes on under it.
  std::vector<std::uint8_t> data(10, 0x41);
  const std::vector<std::string> view = View(Entry(0x84, 10), Bytes(data));
  ASSERT_EQ(view.size(), 3u);
  EXPECT_EQ(view[2].substr(0, 7), "       ");
}

TEST(FileView, ABrokenChainEndsWithWhereAndWhy) {
  FileBytes file = Bytes(Program({"10 PRINT"}));
  file.bytes.resize(6);
  file.broke = ChainBreak::Loop;
  file.track = 17;
  file.sector = 3;
  const std::vector<std::string> view = View(Entry(0x82), file);
  ASSERT_EQ(view.size(), 3u);
  EXPECT_EQ(view[0], "LOAD ADDRESS $0801");
  EXPECT_EQ(view[2], "BROKEN: THE CHAIN COMES BACK TO TRACK 17 SECTOR 3");
  file.broke = ChainBreak::ImageEnds;
  EXPECT_EQ(View(Entry(0x81), file).back(), "BROKEN: THE IMAGE ENDS IN TRACK 17 SECTOR 3");
}

}  // namespace
