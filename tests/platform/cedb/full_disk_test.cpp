// A device folder on a full disk (a tiny file system of its own): a write
// that fails leaves the files as they were (a volume that could not be
// made leaves no empty file) and says so on standard error. Needs the
// rights to mount; skipped without them.
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/cedb/cedb.h"
#include "platform/registry/registry.h"
#include "tests/platform/cedb/device_folder.h"
#include "tests/support/temporary_folder.h"

namespace {

namespace fs = std::filesystem;

class FullDiskTest : public testing::Test {
protected:
    void SetUp() override {
        // A mount namespace of this process, so the file system is seen by
        // nothing else and goes with it.
        if (geteuid() != 0 || unshare(CLONE_NEWNS) != 0 ||
            mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
            GTEST_SKIP() << "no rights to mount a small file system";
        if (mount("tmpfs", folder_.path().c_str(), "tmpfs", 0, "size=256k") != 0)
            GTEST_SKIP() << "tmpfs cannot be mounted here";
        mounted_ = true;
        setenv("PELLUCAN_HOME", folder_.path().c_str(), 1);
        device::ReloadRegistry();
    }
    void TearDown() override {
        if (mounted_) umount2(folder_.path().c_str(), MNT_DETACH);
    }

    // Fills the file system to its last byte.
    void FillDisk() const {
        std::ofstream filler(folder_.path() / "filler", std::ios::binary);
        const std::string block(4096, 'x');
        while (filler.write(block.data(), block.size())) {
        }
        filler.clear();
        filler.write("x", 1);
    }
    std::string Read(const fs::path& file) const {
        std::ifstream in(file, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    std::vector<std::string> Entries() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(folder_.path()))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    testdevice::TemporaryFolder folder_{"pellucan-full"};
    bool mounted_ = false;
};

TEST_F(FullDiskTest, TheRegistryKeepsWhatItHeld) {
    const std::string before =
        "REGEDIT4\n[HKEY_CLASSES_ROOT\\Hollowmere\\Pellucan]\n\"showdays\"=dword:00000001\n";
    std::ofstream(folder_.path() / "registry.reg") << before;
    FillDisk();
    HKEY key = nullptr;
    ASSERT_EQ(RegOpenKeyExW(HKEY_CLASSES_ROOT, u"Hollowmere\\Pellucan", 0, 0, &key), ERROR_SUCCESS);
    const DWORD value = 0;
    testing::internal::CaptureStderr();
    EXPECT_EQ(
        RegSetValueExW(key, u"showdays", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), 4),
        ERROR_DISK_FULL);
    const std::string errors = testing::internal::GetCapturedStderr();
    RegCloseKey(key);
    EXPECT_EQ(Read(folder_.path() / "registry.reg"), before);
    EXPECT_EQ(Entries(), (std::vector<std::string>{"filler", "registry.reg"}));
    EXPECT_NE(errors.find("could not be written"), std::string::npos) << errors;
}

TEST_F(FullDiskTest, AVolumeThatCannotBeMadeLeavesNoFile) {
    FillDisk();
    CEGUID volume{};
    testing::internal::CaptureStderr();
    EXPECT_FALSE(CeMountDBVol(&volume, const_cast<LPWSTR>(u"\\settings.vol"), OPEN_ALWAYS));
    const std::string errors = testing::internal::GetCapturedStderr();
    EXPECT_EQ(Entries(), std::vector<std::string>{"filler"});
    EXPECT_NE(errors.find("settings.vol could not be made"), std::string::npos) << errors;
}

// A write of many new records that the disk cannot hold leaves the
// database as it was: not the records that fitted.
TEST_F(FullDiskTest, ManyNewRecordsAreWrittenWholeOrNotAtAll) {
    CEGUID volume{};
    CEOID oid = 0;
    HANDLE database = MountWithNewDatabase(volume, u"\\settings.vol", u"names", oid);
    ASSERT_NE(database, INVALID_HANDLE_VALUE);
    std::vector<std::u16string> texts;
    for (int i = 0; i < 128; ++i) texts.push_back(std::u16string(2048, u'a' + i % 26));
    std::vector<std::vector<CEPROPVAL>> records;
    for (std::u16string& text : texts) {
        CEPROPVAL value{};
        value.propid = device::kCategoryNameProperty;
        value.val.lpwstr = text.data();
        records.push_back({value});
    }
    EXPECT_FALSE(device::WriteNewRecords(database, records));  // 512 KiB on a disk of 256
    EXPECT_EQ(GetLastError(), ERROR_DISK_FULL);
    CEOIDINFO read{};
    ASSERT_TRUE(CeOidGetInfoEx(&volume, oid, &read));
    EXPECT_EQ(read.infDatabase.wNumRecords, 0);
    records.resize(4);
    EXPECT_TRUE(device::WriteNewRecords(database, records));
    ASSERT_TRUE(CeOidGetInfoEx(&volume, oid, &read));
    EXPECT_EQ(read.infDatabase.wNumRecords, 4);
    CloseHandle(database);
    CeUnmountDBVol(&volume);
}

}  // namespace
