/*
 * Checks the instruction table in its two shapes: the entries parsed from the definition texts,
 * with forms and bit patterns as strings, and the prepared forms that the encoder reads. Counts
 * and chosen entries pin down the parsed side, and the prepared side is then compared with it
 * entry by entry. Both share one index, the one that Find returns, so the order of entries matters
 * as well as their content.
 */
#include <gtest/gtest.h>

#include "library/encoder/InstructionTable.h"
#include "reference/DefinitionTexts.h"
#include "support/TestText.h"

namespace brisel {
namespace {

using testing_support::B;

TEST(InstructionTable, HoldsAllEntriesAndFormsInTableOrder) {
  BuildInstructionTable();
  const auto& entries = ParsedEntries();
  ASSERT_EQ(Table().Count(), 147);
  std::size_t forms = 0;
  for (const auto& e : entries) {
    ASSERT_EQ(e.Forms.size(), e.Patterns.size()) << e.Mnemonic;
    forms += e.Forms.size();
    for (const auto& p : e.Patterns) {
      // A pattern has one character for each bit and must fill whole bytes; 0 and 1 are fixed
      // bits, the letters places for operand bits.
      EXPECT_EQ(p.size() % 8, 0u) << e.Mnemonic;
      EXPECT_EQ(p.find_first_not_of("01abc"), std::string::npos) << e.Mnemonic;
    }
  }
  EXPECT_EQ(forms, 472u);
  EXPECT_EQ(entries.front().Mnemonic, "aaa");
  EXPECT_EQ(entries[44].Mnemonic, "j");
  EXPECT_EQ(entries[145].Mnemonic, "db");
  EXPECT_EQ(entries.back().Mnemonic, "dw");
}

TEST(InstructionTable, ParsesFormsAndPatterns) {
  BuildInstructionTable();
  // The result of Find is used as an index unchecked, which holds only for mnemonics that are in
  // the table; a missing one gives -1.
  const auto& ret = ParsedEntries()[Table().Find("ret")];
  ASSERT_EQ(ret.Forms.size(), 2u);
  EXPECT_EQ(ret.Forms[0], "");
  EXPECT_EQ(ret.Patterns[0], "11000011");
  EXPECT_EQ(ret.Forms[1], "i16");
  // The fixed byte 11000010 is C2, and the sixteen places after it take the i16 operand, so 'ret
  // 0004' encodes to C2 04 00.
  EXPECT_EQ(ret.Patterns[1], "11000010aaaaaaaaaaaaaaaa");

  const auto& orEntry = ParsedEntries()[Table().Find("or")];
  ASSERT_EQ(orEntry.Forms.size(), 14u);
  EXPECT_EQ(orEntry.Forms[4], "m8,i8");  // or lists its forms 1-4, then 9, 10, ...
  EXPECT_EQ(orEntry.Patterns[4], "10000000aa001aaabbbbbbbb");

  const auto& shl = ParsedEntries()[Table().Find("shl")];
  const auto& sal = ParsedEntries()[Table().Find("sal")];
  EXPECT_EQ(shl.Forms, sal.Forms);
  EXPECT_EQ(shl.Patterns, sal.Patterns);
  EXPECT_EQ(ParsedEntries()[Table().Find("mov")].Forms.size(), 17u);

  // Families come from their templates: sbb's own order, imul's two forms after the unary four.
  const auto& sbb = ParsedEntries()[Table().Find("sbb")];
  ASSERT_EQ(sbb.Forms.size(), 14u);
  EXPECT_EQ(sbb.Forms[1], "r8,r8");
  EXPECT_EQ(sbb.Patterns[1], "0001101011aaabbb");
  EXPECT_EQ(sbb.Patterns[13], "00011001aabbbaaa");
  const auto& imul = ParsedEntries()[Table().Find("imul")];
  ASSERT_EQ(imul.Forms.size(), 6u);
  EXPECT_EQ(imul.Patterns[3], "11110111aa101aaa");
  EXPECT_EQ(imul.Forms[4], "r16,r16");
  EXPECT_EQ(ParsedEntries()[Table().Find("verw")].Patterns[0], "000011110000000011101aaa");
}

TEST(InstructionTable, SecondBuildLeavesLookupsUnchanged) {
  BuildInstructionTable();
  // A copy, not a reference, so that the second build cannot change what it is compared with.
  const auto before = ParsedEntries();
  BuildInstructionTable();
  ASSERT_EQ(Table().Count(), 147);
  for (std::size_t i = 0; i < before.size(); ++i) {
    EXPECT_EQ(Table().Find(before[i].Mnemonic), static_cast<int>(i));
    EXPECT_EQ(ParsedEntries()[i].Patterns, before[i].Patterns);
  }
}

// The forms that the encoder reads, prepared when the program was compiled, are the words and
// pattern runs of their own entry's definition text as it reads at run time.
TEST(InstructionTable, PreparedFormsAreThoseOfTheirDefinitions) {
  BuildInstructionTable();
  const auto& entries = ParsedEntries();
  for (std::size_t entry = 0; entry < entries.size(); ++entry) {
    const InstructionEntry& parsed = entries[entry];
    const std::span<const PreparedForm> forms = Table().Prepared(static_cast<int>(entry));
    ASSERT_EQ(forms.size(), parsed.Forms.size()) << parsed.Mnemonic;
    for (std::size_t k = 0; k < forms.size(); ++k) {
      std::string words;
      for (const FormWord& word : forms[k].Words) {
        // Joins the words with commas to get the form's text back, as in 'm8,i8'. The first word
        // is told by its address, which works because the loop variable refers to the element
        // itself. A form without operands must come out as the empty string.
        if (&word != &forms[k].Words.front()) words += ',';
        words += word.Text;
        EXPECT_EQ(word.Class, ClassFromName(word.Text)) << parsed.Mnemonic;
      }
      EXPECT_EQ(words, parsed.Forms[k]) << parsed.Mnemonic;
      const std::string& pattern = parsed.Patterns[k];
      const std::vector<PatternRun> runs = CutPattern(pattern);
      // Must stop the test on a mismatch, since the loop below indexes both lists by the same
      // number.
      ASSERT_EQ(forms[k].Runs.size(), runs.size()) << pattern;
      for (std::size_t r = 0; r < runs.size(); ++r) {
        EXPECT_EQ(forms[k].Runs[r].bits, runs[r].bits) << pattern;
        EXPECT_EQ(forms[k].Runs[r].length, runs[r].length) << pattern;
        EXPECT_EQ(forms[k].Runs[r].letter, runs[r].letter) << pattern;
        EXPECT_EQ(forms[k].Runs[r].lastOfLetter, runs[r].lastOfLetter) << pattern;
      }
    }
  }
  // The loop only compares the two shapes with each other; these lines hold the prepared one to
  // fixed values.
  EXPECT_EQ(Table().Prepared(Table().Find("mov")).size(), 17u);
  EXPECT_EQ(Table().Prepared(Table().Find("ret"))[1].Words[0].Text, "i16");
}

TEST(InstructionTable, LookupIsExactAndCaseSensitive) {
  BuildInstructionTable();
  // Index 0 is a real entry, 'aaa', so a hit is any result of at least 0 and only -1 means not
  // found.
  EXPECT_GE(Table().Find("nop"), 0);
  EXPECT_EQ(Table().Find("NOP"), -1);
  EXPECT_EQ(Table().Find("no"), -1);
  EXPECT_EQ(Table().Find(""), -1);
  EXPECT_EQ(Table().Find(B("мов")), -1);
}

}  // namespace
}  // namespace brisel
