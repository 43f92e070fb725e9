/*
 * Checks that the catalog's text form gives back what was written and that damaged text is refused
 * or still consistent. Sample builds one catalog with a converted and a failed log, which all
 * three tests turn into text; ExpectSame compares two catalogs entry by entry. The first test goes
 * there and back, the second lists texts that must be refused, and the third cuts and changes the
 * text at random.
 */
#include "dataset/sync_catalog.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace {

SyncCatalog Sample() {
  SyncCatalog catalog;
  catalog.schema = {"parquet", "1e3", true};
  CatalogEntry converted;
  converted.path = "/data/a\tb\\c\nd/vemo20_20140302103951.txt";
  converted.bytes = 2880000;
  converted.modified = -1'500'000'001;  // before 1970
  converted.samples = 60000;
  converted.complete = true;
  converted.file = "data/device=20/date=2014-03-02/vemo20_20140302103951.parquet";
  converted.synced = 1'767'000'000'123'456'789;
  converted.converted = true;
  // Neither 0.1 nor a third is exact in binary, so a writer that rounded its digits would show in
  // the comparison.
  converted.channels.resize(kValuesPerSample, {0.1, 500.0, 1.0 / 3.0, false, 7});
  catalog.logs.emplace("vemo20_20140302103951.txt", converted);
  CatalogEntry failed;
  failed.path = "vemo21_x.txt";
  failed.bytes = 100;
  failed.status = LogStatus::kFailed;
  failed.reason = "its size is 100 bytes, not 2,880,000";
  failed.mendable = true;
  catalog.logs.emplace("vemo21_x.txt", failed);
  return catalog;
}

void ExpectSame(const SyncCatalog& a, const SyncCatalog& b) {
  EXPECT_EQ(a.schema.format, b.schema.format);
  EXPECT_EQ(a.schema.rate, b.schema.rate);
  EXPECT_EQ(a.schema.raw, b.schema.raw);
  // Asserted before the loop, which moves `y` along with `x` and checks only the end of a.logs.
  ASSERT_EQ(a.logs.size(), b.logs.size());
  for (auto x = a.logs.begin(), y = b.logs.begin(); x != a.logs.end(); ++x, ++y) {
    EXPECT_EQ(x->first, y->first);
    const CatalogEntry& p = x->second;
    const CatalogEntry& q = y->second;
    EXPECT_EQ(p.path, q.path);
    EXPECT_EQ(p.bytes, q.bytes);
    EXPECT_EQ(p.modified, q.modified);
    EXPECT_EQ(p.samples, q.samples);
    EXPECT_EQ(p.complete, q.complete);
    EXPECT_EQ(p.status, q.status);
    EXPECT_EQ(p.reason, q.reason);
    EXPECT_EQ(p.mendable, q.mendable);
    EXPECT_EQ(p.file, q.file);
    EXPECT_EQ(p.synced, q.synced);
    EXPECT_EQ(p.converted, q.converted);
    ASSERT_EQ(p.channels.size(), q.channels.size());
    for (std::size_t k = 0; k < p.channels.size(); ++k) {
      EXPECT_EQ(p.channels[k].min, q.channels[k].min);
      EXPECT_EQ(p.channels[k].mean, q.channels[k].mean);  // every bit of the double
      EXPECT_EQ(p.channels[k].aboveTwelveBits, q.channels[k].aboveTwelveBits);
      EXPECT_EQ(p.channels[k].constant, q.channels[k].constant);
    }
  }
}

TEST(SyncCatalog, ReadsBackWhatItWroteAnyNameAndEveryBitOfTheFigures) {
  const SyncCatalog catalog = Sample();
  SyncCatalog read;
  ASSERT_TRUE(ReadCatalogText(CatalogText(catalog), read));
  ExpectSame(catalog, read);
  // Reads into the same object, which still holds two logs, so the text of an empty catalog must
  // also clear it.
  ASSERT_TRUE(ReadCatalogText(CatalogText(SyncCatalog{}), read));
  EXPECT_TRUE(read.logs.empty());
}

TEST(SyncCatalog, ATextItDidNotWriteWholeIsRefused) {
  const std::string text = CatalogText(Sample());
  // The logs are written in name order, so vemo21 is the second; the 1 steps over the line end to
  // the start of its line.
  const std::size_t secondLog = text.find("\nlog\tvemo21") + 1;
  const std::string cases[] = {
      "",
      text.substr(0, text.size() - 1),  // its last line end lost
      text.substr(0, secondLog + 20),   // cut in a line
      "tezconv sync catalog 2" + text.substr(text.find('\n')),
      text.substr(0, secondLog) + "log\tx\n",  // a line short of its fields
      text + "log\tvemo22.txt\t" + std::string(4, '\t') + "\n",
      text.substr(0, secondLog) +
          text.substr(secondLog).replace(text.find("\tf\t", secondLog) - secondLog, 3, "\tz\t"),
  };
  for (const std::string& bad : cases) {
    SyncCatalog read;
    EXPECT_FALSE(ReadCatalogText(bad, read)) << bad.substr(0, 200);
  }
}

TEST(SyncCatalog, EveryCutAndChangedByteIsReadOrRefusedWhole) {
  // A catalog on disk may be cut short by a full disk or edited by hand: each text is read or
  // refused, never read past (the sanitizer builds see that), and a text read is one it writes.
  const std::string text = CatalogText(Sample());
  // A fixed seed, so each run makes the same changes and a failure can be repeated.
  std::mt19937 random(20270102);
  const std::string kBytes = "\t\n\\0x-9e.";
  for (int round = 0; round < 2000; ++round) {
    // The + 1 lets a cut fall anywhere from the empty text to the whole one.
    std::string changed = text.substr(0, random() % (text.size() + 1));
    if (round % 2 == 1) {
      changed = text;
      for (int k = 0; k < 3; ++k) {
        changed[random() % changed.size()] = kBytes[random() % kBytes.size()];
      }
    }
    SyncCatalog read;
    // A changed text may be valid, as when 500 becomes 900, so it need only come back the same
    // once written again.
    if (ReadCatalogText(changed, read)) {
      SyncCatalog again;
      EXPECT_TRUE(ReadCatalogText(CatalogText(read), again));
      ExpectSame(read, again);
    }
  }
}

}  // namespace
