// The category colours in "settings.vol" of a fresh device folder.
#include "core/category_props.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/base/local_memory.h"
#include "tests/support/test_device.h"

namespace {

// A copy of one record that owns its name and so outlives the block it was read from. The
// defaulted comparison covers name, colour and icon, which lets the tests compare whole vectors.
struct Loaded {
    std::u16string name;
    COLORREF color;
    LONG icon;
    bool operator==(const Loaded&) const = default;
};

// GoogleTest uses this operator to print the records when two vectors differ.
std::ostream& operator<<(std::ostream& out, const Loaded& record) {
    return out << std::string(record.name.begin(), record.name.end()) << " " << record.color << " "
               << record.icon;
}

CategoryProps Record(std::u16string_view name, COLORREF color, LONG icon) {
    CategoryProps record{};
    // copy() writes no terminator. The record was zeroed above and at most 29 units are copied, so
    // the last unit stays zero and ends the name.
    name.copy(record.name, kCategoryNameLength - 1);
    record.color = color;
    record.icon = icon;
    return record;
}

std::vector<Loaded> LoadAll() {
    // With no records the count comes back as 0, the loop does not run and the result is an empty
    // vector.
    int count = -1;
    CategoryProps* records = LoadCategoryProps(&count);
    std::vector<Loaded> loaded;
    for (int i = 0; i < count; ++i)
        loaded.push_back({records[i].name, records[i].color, records[i].icon});
    LocalFree(records);
    return loaded;
}

class CategoryPropsTest : public ::testing::Test {
protected:
    // GoogleTest builds a new fixture for each test, so no test sees records saved by another.
    testdevice::TestDevice device_;
};

TEST_F(CategoryPropsTest, FirstLoadCreatesTheVolumeAndFindsNoRecords) {
    int count = -1;
    EXPECT_EQ(LoadCategoryProps(&count), nullptr);
    EXPECT_EQ(count, 0);
    EXPECT_TRUE(std::filesystem::exists(device_.folder() / "settings.vol"));
}

TEST_F(CategoryPropsTest, LoadsInCaseSensitiveNameOrderWhateverTheSavingOrder) {
    // Capitals sort before small letters by code unit, so "holiday" comes after "Zeta". An order
    // that ignored case would put it between "Business" and "Personal".
    for (const char16_t* name : {u"Personal", u"holiday", u"Business", u"Zeta"})
        ASSERT_EQ(SaveCategoryProp(Record(name, RGB(1, 2, 3), 4)), 1);
    const std::vector<Loaded> expected = {{u"Business", RGB(1, 2, 3), 4},
                                          {u"Personal", RGB(1, 2, 3), 4},
                                          {u"Zeta", RGB(1, 2, 3), 4},
                                          {u"holiday", RGB(1, 2, 3), 4}};
    EXPECT_EQ(LoadAll(), expected);
}

TEST_F(CategoryPropsTest, SavingAStoredNameUpdatesItsRecordOnly) {
    SaveCategoryProp(Record(u"Business", RGB(10, 20, 30), 5));
    SaveCategoryProp(Record(u"Holiday", RGB(1, 1, 1), 1));
    // The name is already stored, so this save replaces colour and icon and adds no third record.
    SaveCategoryProp(Record(u"Business", RGB(200, 100, 0), 9));
    const std::vector<Loaded> expected = {{u"Business", RGB(200, 100, 0), 9},
                                          {u"Holiday", RGB(1, 1, 1), 1}};
    EXPECT_EQ(LoadAll(), expected);
}

TEST_F(CategoryPropsTest, ANameDifferingOnlyInCaseGetsARecordOfItsOwn) {
    SaveCategoryProp(Record(u"Business", RGB(10, 20, 30), 5));
    SaveCategoryProp(Record(u"business", RGB(40, 50, 60), 6));
    const std::vector<Loaded> expected = {{u"Business", RGB(10, 20, 30), 5},
                                          {u"business", RGB(40, 50, 60), 6}};
    EXPECT_EQ(LoadAll(), expected);
}

TEST_F(CategoryPropsTest, IconsKeepSixteenBitsAndComeBackSignExtended) {
    constexpr struct {
        LONG saved, loaded;
    } kIcons[] = {{0xFFFF, -1}, {-1, -1}, {38, 38}, {0x10005, 5}};
    for (const auto& icon : kIcons) {
        // Each pass saves under the same name, so there is one record to load however many cases
        // have run.
        SaveCategoryProp(Record(u"Work", RGB(9, 9, 9), icon.saved));
        const std::vector<Loaded> loaded = LoadAll();
        ASSERT_EQ(loaded.size(), 1u);
        EXPECT_EQ(loaded[0].icon, icon.loaded) << icon.saved;
    }
}

// A caller's name that fills all 30 units, without a terminator, is kept
// as its first 29 characters and found again by the next save.
TEST_F(CategoryPropsTest, ANameFillingTheWholeFieldIsCutToTwentyNineCharacters) {
    CategoryProps record{};
    // All 30 units are filled, which leaves no room for a terminator. Record() cannot build such a
    // name because it stops at 29.
    std::fill(std::begin(record.name), std::end(record.name), u'y');
    record.color = RGB(1, 2, 3);
    record.icon = -1;
    ASSERT_EQ(SaveCategoryProp(record), 1);
    // The new colour shows that the second save found the shortened name. Had it searched for the
    // full 30 units, there would be two records.
    record.color = RGB(4, 5, 6);
    ASSERT_EQ(SaveCategoryProp(record), 1);
    const std::vector<Loaded> expected = {{std::u16string(29, u'y'), RGB(4, 5, 6), -1}};
    EXPECT_EQ(LoadAll(), expected);
}

// A "settings.vol" that is no database volume cannot be mounted: the
// program goes on without category colours and leaves the file as it was.
TEST_F(CategoryPropsTest, AFileThatIsNoVolumeIsNeitherReadNorOverwritten) {
    const std::filesystem::path file = device_.folder() / "settings.vol";
    const std::string garbage = "not a database volume\n";
    // The temporary stream is closed at the end of this statement, so the text is on disk before
    // the load tries to mount the file.
    std::ofstream(file, std::ios::binary) << garbage;
    int count = -1;
    EXPECT_EQ(LoadCategoryProps(&count), nullptr);
    EXPECT_EQ(count, 0);
    // Saving reports failure with 0 where a successful save gives 1.
    EXPECT_EQ(SaveCategoryProp(Record(u"Business", RGB(1, 2, 3), 4)), 0);
    std::ifstream in(file, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), garbage);
}

// Records written by another program: a name too long for the record, and a
// record without a colour or icon.
TEST_F(CategoryPropsTest, LongNamesAreCutAndMissingPropertiesStayEmpty) {
    // This save creates the volume and its database, which the mount with OPEN_EXISTING and the
    // open call below depend on.
    SaveCategoryProp(Record(u"Start", RGB(1, 1, 1), 1));
    CEGUID volume{};
    std::u16string path = u"\\settings.vol";
    ASSERT_TRUE(CeMountDBVol(&volume, path.data(), OPEN_EXISTING));
    CEOID database = 0;
    HANDLE handle = CeOpenDatabaseEx(&volume, &database, const_cast<LPWSTR>(u"categoryprops"),
                                     kCategoryNameProp, 0, nullptr);
    ASSERT_NE(handle, INVALID_HANDLE_VALUE);
    std::u16string longName(40, u'x');
    CEPROPVAL name{kCategoryNameProp, 0, 0, {}};
    name.val.lpwstr = longName.data();
    // Record id 0 asks for a new record. Only the name property is written, so colour and icon are
    // absent from it.
    ASSERT_NE(CeWriteRecordProps(handle, 0, 1, &name), 0u);
    // The handle is closed and the volume unmounted before LoadAll mounts the same file for
    // itself.
    CloseHandle(handle);
    CeUnmountDBVol(&volume);

    // The 40 characters come back as 29, and the absent colour and icon read as 0. "Start" stays
    // first because capital S sorts before small x.
    const std::vector<Loaded> expected = {{u"Start", RGB(1, 1, 1), 1},
                                          {std::u16string(29, u'x'), 0, 0}};
    EXPECT_EQ(LoadAll(), expected);
}

}  // namespace
