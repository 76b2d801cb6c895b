/*
 * Drives the Reg* calls against a registry that lives in a text file, and checks both sides of it:
 * what the calls answer and what the file then holds. A test either sets values through a key
 * handle and looks at fileText(), or puts a file in place with writeFile and reads it through the
 * calls. device::ReloadRegistry() plays the part of a restart, so what is read after it has to
 * come from the file. Tests that loop over several files empty the folder and reload before each
 * one, because a set-aside copy or values in memory would otherwise carry over to the next case.
 */
#include <sys/stat.h>

#include <cstring>
#include <string>
#include <vector>

#include "tests/platform/registry/registry_fixture.h"

namespace {

// Hands back the status unchecked, so that a caller can expect a refusal as well as a success.
LONG SetDword(HKEY key, LPCWSTR name, DWORD value) {
    return RegSetValueExW(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), 4);
}

// Written as the program writes its texts: 256 bytes, the text at the start.
LONG SetText256(HKEY key, LPCWSTR name, std::u16string_view text) {
    // The zeros after the text are its terminator and padding. The text may have at most 127
    // units, since the buffer holds 128 and one has to stay zero.
    WCHAR buffer[128] = {};
    std::memcpy(buffer, text.data(), text.size() * 2);
    return RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(buffer), 256);
}

LONG SetText(HKEY key, LPCWSTR name, std::u16string_view text) {
    // A string_view need not end in a terminator; the copy's c_str() does.
    std::u16string copy(text);
    // The size is in bytes and counts the terminator: "ab" is stored as (2 + 1) * 2 = 6 bytes.
    return RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(copy.c_str()),
                          static_cast<DWORD>((copy.size() + 1) * 2));
}

// Checks the status itself and returns the number whatever the status was, so one call can test
// both.
DWORD ReadDword(HKEY key, LPCWSTR name, LONG expected = ERROR_SUCCESS) {
    // The odd start value shows whether the query wrote anything: after a failure the callers
    // expect to get 0xDEADBEEF back.
    DWORD value = 0xDEADBEEF, type = 0, size = 4;
    EXPECT_EQ(RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE*>(&value), &size),
              expected);
    return value;
}

// Gives "(failed)" for an error, for a type other than REG_SZ and for a text over 256 bytes, so a
// comparison with the expected text fails visibly.
std::u16string ReadText(HKEY key, LPCWSTR name) {
    WCHAR buffer[128] = {};
    DWORD type = 0, size = 256;
    if (RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE*>(buffer), &size) !=
            ERROR_SUCCESS ||
        type != REG_SZ)
        return u"(failed)";
    // The conversion stops at the first zero unit, so padding after the text is not part of the
    // result.
    return buffer;
}

TEST_F(RegistryTest, ValuesSurviveARestartInAReadableFile) {
    HKEY key = OpenProgramKey();
    EXPECT_EQ(SetDword(key, u"showdays", 1), ERROR_SUCCESS);
    EXPECT_EQ(SetDword(key, u"textcolor", 0x00FF8040), ERROR_SUCCESS);
    // Quotes and a backslash are the characters that a quoted text in the file has to escape.
    EXPECT_EQ(SetText256(key, u"displayiconstring3", u"Holiday \"abroad\" C:\\x"), ERROR_SUCCESS);
    EXPECT_EQ(SetText256(key, u"displayiconstring4", u"Geburtstag \u00FC\u20AC"), ERROR_SUCCESS);
    EXPECT_EQ(RegCloseKey(key), ERROR_SUCCESS);

    // The file is looked at before the reload, which shows that the values are written without
    // waiting for a shutdown.
    const std::string text = fileText();
    EXPECT_TRUE(text.starts_with("Windows Registry Editor Version 5.00\n")) << text;
    EXPECT_NE(text.find("[HKEY_CLASSES_ROOT\\Hollowmere\\Pellucan]\n"), std::string::npos);
    EXPECT_NE(text.find("\"showdays\"=dword:00000001\n"), std::string::npos);
    EXPECT_NE(text.find("\"textcolor\"=dword:00ff8040\n"), std::string::npos);
    // In the file each quote and each backslash of the text has a backslash before it; the C++
    // literal doubles them once more.
    EXPECT_NE(text.find("\"displayiconstring3\"=\"Holiday \\\"abroad\\\" C:\\\\x\"\n"),
              std::string::npos)
        << text;
    // Texts are UTF-8 in the file: U+00FC becomes the bytes C3 BC, and U+20AC becomes E2 82 AC.
    EXPECT_NE(text.find("\"displayiconstring4\"=\"Geburtstag \xC3\xBC\xE2\x82\xAC\"\n"),
              std::string::npos);

    device::ReloadRegistry();
    // The path is spelled in other letter case than the one in the file, so key names have to
    // match without regard to case too.
    ASSERT_EQ(RegOpenKeyExW(HKEY_CLASSES_ROOT, u"HOLLOWMERE\\pellucan", 0, 0, &key), ERROR_SUCCESS);
    EXPECT_EQ(ReadDword(key, u"ShowDays"), 1u);  // names compare without letter case
    EXPECT_EQ(ReadDword(key, u"textcolor"), 0x00FF8040u);
    EXPECT_EQ(ReadText(key, u"displayiconstring3"), u"Holiday \"abroad\" C:\\x");
    EXPECT_EQ(ReadText(key, u"displayiconstring4"), u"Geburtstag \u00FC\u20AC");
    RegCloseKey(key);
}

TEST_F(RegistryTest, ReportsSizesAndRefusesSmallBuffers) {
    HKEY key = OpenProgramKey();
    // Stored from 256 bytes, yet the size reported below is that of the text alone.
    SetText256(key, u"short", u"Business");
    SetText(key, u"long", std::u16string(200, u'x'));
    SetText(key, u"ab", u"ab");
    SetDword(key, u"number", 7);

    DWORD type = 0, size = 0;
    // With no data buffer the call reports type and size and succeeds.
    EXPECT_EQ(RegQueryValueExW(key, u"short", nullptr, &type, nullptr, &size), ERROR_SUCCESS);
    // "Business" has 8 units, and (8 + 1) * 2 = 18.
    EXPECT_EQ(size, 18u);  // the text and its terminator
    EXPECT_EQ(type, REG_SZ);

    // 200 units and the terminator take 402 bytes, more than the 256 that ReadText offers.
    EXPECT_EQ(ReadText(key, u"long"), u"(failed)");
    BYTE buffer[256];
    // The size is read as the room in the buffer and overwritten with the size of the value, so it
    // is set again before each query.
    size = 256;
    EXPECT_EQ(RegQueryValueExW(key, u"long", nullptr, nullptr, buffer, &size), ERROR_MORE_DATA);
    // A refusal still reports the size needed, from which a caller can allocate and ask again.
    EXPECT_EQ(size, 402u);

    size = 2;
    EXPECT_EQ(RegQueryValueExW(key, u"number", nullptr, nullptr, buffer, &size), ERROR_MORE_DATA);
    EXPECT_EQ(size, 4u);

    // A text read by a reader of numbers: the bytes and the type tell it.
    DWORD number = 0;
    // Four bytes is what a reader of numbers offers. "short" needs 18 and "ab" needs 6, so both
    // are refused by size.
    size = 4;
    EXPECT_EQ(
        RegQueryValueExW(key, u"short", nullptr, &type, reinterpret_cast<BYTE*>(&number), &size),
        ERROR_MORE_DATA);
    size = 4;
    type = 0;
    EXPECT_EQ(RegQueryValueExW(key, u"ab", nullptr, &type, reinterpret_cast<BYTE*>(&number), &size),
              ERROR_MORE_DATA);
    // One unit and its terminator are exactly 4 bytes, so this text does fit into a DWORD. Size
    // and status cannot tell it from a number; the type has to.
    SetText(key, u"a", u"a");
    size = 4;
    EXPECT_EQ(RegQueryValueExW(key, u"a", nullptr, &type, reinterpret_cast<BYTE*>(&number), &size),
              ERROR_SUCCESS);
    EXPECT_EQ(type, REG_SZ);
    // The bytes 61 00 00 00 read as a little-endian number.
    EXPECT_EQ(number, 0x61u);

    // A data buffer without a size gives the call no way to know the room, so it is refused
    // although the value exists.
    EXPECT_EQ(RegQueryValueExW(key, u"number", nullptr, nullptr, buffer, nullptr),
              ERROR_INVALID_PARAMETER);
    RegCloseKey(key);
}

TEST_F(RegistryTest, MissingKeysAndValuesAndBadHandles) {
    HKEY key = nullptr;
    // Opening does not create: on an empty registry the key has to be missing until
    // RegCreateKeyExW makes it.
    EXPECT_EQ(RegOpenKeyExW(HKEY_CLASSES_ROOT, u"Hollowmere\\Pellucan", 0, 0, &key),
              ERROR_FILE_NOT_FOUND);
    DWORD disposition = 0;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CLASSES_ROOT, u"Hollowmere\\Pellucan", 0, nullptr, 0, 0, nullptr,
                              &key, &disposition),
              ERROR_SUCCESS);
    EXPECT_EQ(disposition, REG_CREATED_NEW_KEY);
    // The key exists but the value does not, and the caller's number is left as it was.
    EXPECT_EQ(ReadDword(key, u"absent", ERROR_FILE_NOT_FOUND), 0xDEADBEEFu);
    RegCloseKey(key);
    ASSERT_EQ(RegCreateKeyExW(HKEY_CLASSES_ROOT, u"Hollowmere\\Pellucan", 0, nullptr, 0, 0, nullptr,
                              &key, &disposition),
              ERROR_SUCCESS);
    // The key holds no value and its handle was closed in between, yet it is still there for the
    // second call.
    EXPECT_EQ(disposition, REG_OPENED_EXISTING_KEY);
    HKEY parent = nullptr;
    // Creating the nested path also made the key above it.
    EXPECT_EQ(RegOpenKeyExW(HKEY_CLASSES_ROOT, u"Hollowmere", 0, 0, &parent), ERROR_SUCCESS);
    // The roots are separate trees: the same path under another root is not found.
    EXPECT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"Hollowmere", 0, 0, &parent), ERROR_FILE_NOT_FOUND);

    EXPECT_EQ(RegCloseKey(key), ERROR_SUCCESS);
    // A closed handle stays invalid: closing it again, or reading through it, reports an error.
    EXPECT_EQ(RegCloseKey(key), ERROR_INVALID_HANDLE);
    EXPECT_EQ(ReadDword(key, u"x", ERROR_INVALID_HANDLE), 0xDEADBEEFu);
    // The address of a local variable serves as a handle that no open or create call gave out.
    EXPECT_EQ(SetDword(reinterpret_cast<HKEY>(&disposition), u"x", 1), ERROR_INVALID_HANDLE);
}

TEST_F(RegistryTest, ReadsAHandEditedFileAndEditsMadeWhileRunning) {
    // Differs from what the program writes in many ways: the older header, CRLF line ends, a
    // comment, a root in lower case, spaces around the equals sign, a one-digit dword and a hex
    // value continued on a second line.
    writeFile(
        "REGEDIT4\r\n"
        "; edited by hand\r\n"
        "\r\n"
        "[hkey_classes_root\\Hollowmere\\Pellucan]\r\n"
        "\"showfree\" = dword:0\r\n"
        "@=\"default\"\r\n"
        "\"blob\"=hex:01,02,\\\r\n"
        "  03,ff\r\n"
        "\"multi\"=hex(7):41,00,00,00,00,00\r\n");
    HKEY key = OpenProgramKey();
    EXPECT_EQ(ReadDword(key, u"showfree"), 0u);
    // A null name means the key's default value, which the file writes as @.
    EXPECT_EQ(ReadText(key, nullptr), u"default");
    BYTE blob[8];
    DWORD type = 0, size = 8;
    EXPECT_EQ(RegQueryValueExW(key, u"blob", nullptr, &type, blob, &size), ERROR_SUCCESS);
    EXPECT_EQ(type, REG_BINARY);
    // The backslash at the line end joins the two hex lines into one value of four bytes.
    EXPECT_EQ(std::vector<BYTE>(blob, blob + size), (std::vector<BYTE>{1, 2, 3, 0xFF}));

    // Another process changes the file; this one sees it and keeps it.
    writeFile(
        "Windows Registry Editor Version 5.00\n\n"
        "[HKEY_CLASSES_ROOT\\Hollowmere\\Pellucan]\n"
        "\"showfree\"=dword:00000001\n"
        "\"multi\"=hex(7):41,00,00,00,00,00\n");
    // The key was opened before the file changed, and the read through the same handle gives the
    // new number.
    EXPECT_EQ(ReadDword(key, u"showfree"), 1u);
    // This write has to build on the changed file. Writing out what was first read would put
    // showfree back to 0, which the checks after the reload would catch.
    EXPECT_EQ(SetDword(key, u"showdays", 1), ERROR_SUCCESS);
    // The handle stays open across the reload, and the reads below go on using it.
    device::ReloadRegistry();
    EXPECT_EQ(ReadDword(key, u"showfree"), 1u);
    EXPECT_EQ(ReadDword(key, u"showdays"), 1u);
    size = 8;
    EXPECT_EQ(RegQueryValueExW(key, u"multi", nullptr, &type, blob, &size), ERROR_SUCCESS);
    // Type 7 has no special handling in this test: the number in hex(7) and the six bytes have to
    // survive the rewrite as they are.
    EXPECT_EQ(type, 7u);
    EXPECT_EQ(size, 6u);
    RegCloseKey(key);
}

TEST_F(RegistryTest, SetsAsideAFileThatCannotBeRead) {
    // The last literal is in two parts because a \x escape takes every hex digit that follows, and
    // the E of ELF is one.
    const char* kBroken[] = {
        "",
        "[HKEY_CLASSES_ROOT\\A]\n\"x\"=dword:1\n",  // no header
        "\x7f"
        "ELF\x02\x01\x01",
    };
    for (const char* broken : kBroken) {
        std::filesystem::remove_all(folder_);
        std::filesystem::create_directories(folder_);
        // Without the reload the registry could still hold the showdays key that the case before
        // wrote.
        device::ReloadRegistry();
        writeFile(broken);
        HKEY key = nullptr;
        // The first call after the file is put there is the one that meets it; it reports a
        // missing key, not a read error.
        EXPECT_EQ(RegOpenKeyExW(HKEY_CLASSES_ROOT, u"A", 0, 0, &key), ERROR_FILE_NOT_FOUND)
            << broken;
        // The broken file is moved away, not copied, which leaves its name free for a new
        // registry.
        EXPECT_FALSE(std::filesystem::exists(file())) << broken;
        std::vector<std::filesystem::path> setAside;
        for (const auto& entry : std::filesystem::directory_iterator(folder_))
            setAside.push_back(entry.path());
        // Stops the test here if there is no copy, since the next lines use the first element.
        ASSERT_EQ(setAside.size(), 1u) << broken;
        EXPECT_TRUE(setAside[0].filename().string().starts_with("registry.reg.corrupt-"));
        std::ifstream in(setAside[0], std::ios::binary);
        // The copy holds the same bytes, so nothing of the user's file is lost.
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), broken);

        key = OpenProgramKey();  // the registry starts again, empty
        EXPECT_EQ(SetDword(key, u"showdays", 1), ERROR_SUCCESS);
        RegCloseKey(key);
        EXPECT_NE(fileText().find("\"showdays\"=dword:00000001"), std::string::npos);
    }
}

TEST_F(RegistryTest, WritesEveryValueTypeBackAsItWasRead) {
    HKEY key = OpenProgramKey();
    // Three bytes are one and a half UTF-16 units, so they cannot be written as a quoted text
    // without losing the half.
    const BYTE odd[] = {0x41, 0x00, 0x42};            // not a whole text
    const BYTE control[] = {0x0A, 0x00, 0x00, 0x00};  // a line break cannot be quoted
    // Too short for a dword: 1, 2 must not come back as the four bytes 01 02 00 00.
    const BYTE shortNumber[] = {1, 2};
    RegSetValueExW(key, u"odd", 0, REG_SZ, odd, sizeof odd);
    RegSetValueExW(key, u"control", 0, REG_SZ, control, sizeof control);
    RegSetValueExW(key, u"short", 0, REG_DWORD, shortNumber, sizeof shortNumber);
    // An empty value is not an absent one: the query below has to succeed with a size of 0.
    RegSetValueExW(key, u"empty", 0, REG_BINARY, nullptr, 0);
    std::vector<BYTE> big(60, 0xAB);
    RegSetValueExW(key, u"big", 0, REG_BINARY, big.data(), 60);
    // From here on the values come from the file, so each one tests both the writer and the
    // reader.
    device::ReloadRegistry();
    struct Expected {
        const char16_t* name;
        DWORD type;
        std::vector<BYTE> data;
    };
    const Expected kValues[] = {
        {u"odd", REG_SZ, {0x41, 0x00, 0x42}},
        {u"control", REG_SZ, {0x0A, 0, 0, 0}},
        {u"short", REG_DWORD, {1, 2}},
        {u"empty", REG_BINARY, {}},
        {u"big", REG_BINARY, big},
    };
    for (const Expected& value : kValues) {
        BYTE data[64];
        DWORD type = 0, size = 64;
        ASSERT_EQ(RegQueryValueExW(key, value.name, nullptr, &type, data, &size), ERROR_SUCCESS);
        EXPECT_EQ(type, value.type);
        // The size set by the query cuts the buffer, so a value that grew or shrank on the way
        // fails here.
        EXPECT_EQ(std::vector<BYTE>(data, data + size), value.data);
    }
    RegCloseKey(key);
}

// Names are written as quoted texts too: a name the file cannot hold on
// one line is refused, so it cannot make the whole file unreadable.
TEST_F(RegistryTest, NamesSurviveTheFileOrAreRefused) {
    HKEY key = OpenProgramKey();
    EXPECT_EQ(SetDword(key, u"keep", 7), ERROR_SUCCESS);
    // Quotes, backslashes and letters outside ASCII can be escaped or encoded on one line, so such
    // a name is accepted.
    EXPECT_EQ(SetDword(key, u"say \"hi\" \\ \u00E9", 1), ERROR_SUCCESS);
    EXPECT_EQ(SetDword(key, u"two\nlines", 2), ERROR_INVALID_PARAMETER);
    HKEY odd = nullptr;
    // Key names stand on a line of their own in brackets and follow the same rule as value names.
    EXPECT_EQ(RegCreateKeyExW(key, u"line\nbreak", 0, nullptr, 0, 0, nullptr, &odd, nullptr),
              ERROR_INVALID_PARAMETER);
    RegCloseKey(key);
    device::ReloadRegistry();
    ASSERT_EQ(RegOpenKeyExW(HKEY_CLASSES_ROOT, u"Hollowmere\\Pellucan", 0, 0, &key), ERROR_SUCCESS);
    // The value set before the refused names is still readable, so the refusals left nothing
    // behind in the file.
    EXPECT_EQ(ReadDword(key, u"keep"), 7u);
    EXPECT_EQ(ReadDword(key, u"say \"hi\" \\ \u00E9"), 1u);
    RegCloseKey(key);
}

}  // namespace

namespace {

// Only the entries of the device folder besides the registry's set-aside copies.
std::vector<std::filesystem::path> SetAsideCopies(const std::filesystem::path& folder) {
    // The order of a directory listing is not fixed, so a caller that wants one particular copy
    // has to check first that there is just one.
    std::vector<std::filesystem::path> copies;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        if (entry.path().filename().string().starts_with("registry.reg.corrupt-"))
            copies.push_back(entry.path());
    return copies;
}

}  // namespace

// What is no readable registry file is neither waited on nor read whole: a
// FIFO, a link to an endless device, a file past the size limit. It is set
// aside, the registry starts empty, and standard error says where it went.
TEST_F(RegistryTest, SetsAsideWhatIsNoRegularFileOrTooLarge) {
    // The function pointer takes lambdas without captures, which is why the path is passed in.
    struct Case {
        const char* what;
        void (*make)(const std::filesystem::path& file);
    };
    // Opening a FIFO for reading normally blocks until a writer comes, and /dev/zero never ends: a
    // plain read of either would hang the test.
    const Case kCases[] = {
        {"a FIFO", [](const std::filesystem::path& file) { mkfifo(file.c_str(), 0600); }},
        {"a link to /dev/zero",
         [](const std::filesystem::path& file) {
             std::filesystem::create_symlink("/dev/zero", file);
         }},
        {"a 17 MiB file",
         [](const std::filesystem::path& file) {
             // The temporary stream closes at the end of this statement, so the header is in the
             // file before it is resized. With a valid header, the size is the reason left to
             // refuse it.
             std::ofstream(file) << "REGEDIT4\n";
             // 17 << 20 is 17825792 bytes; the file grows by zeros that nobody has to write.
             std::filesystem::resize_file(file, 17 << 20);
         }},
    };
    for (const Case& c : kCases) {
        std::filesystem::remove_all(folder_);
        std::filesystem::create_directories(folder_);
        device::ReloadRegistry();
        c.make(file());
        // Capturing starts before the open, because that call reads the file and prints the
        // message.
        testing::internal::CaptureStderr();
        HKEY key = nullptr;
        EXPECT_EQ(RegOpenKeyExW(HKEY_CLASSES_ROOT, u"A", 0, 0, &key), ERROR_FILE_NOT_FOUND)
            << c.what;
        const std::string errors = testing::internal::GetCapturedStderr();
        const std::vector<std::filesystem::path> copies = SetAsideCopies(folder_);
        ASSERT_EQ(copies.size(), 1u) << c.what;
        EXPECT_NE(errors.find("set aside as " + copies[0].string()), std::string::npos)
            << c.what << ": " << errors;
        // symlink_status looks at the name itself. A plain exists() would follow a link and answer
        // for its target.
        EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(file()))) << c.what;
    }
}

// A key of 100 000 values reads in linear time, and each is found.
TEST_F(RegistryTest, ReadsAKeyOfManyValues) {
    std::string text = "REGEDIT4\n[HKEY_CLASSES_ROOT\\Hollowmere\\Pellucan]\n";
    for (int i = 0; i < 100000; ++i) text += "\"v" + std::to_string(i) + "\"=dword:00000007\n";
    writeFile(text);
    HKEY key = OpenProgramKey();
    EXPECT_EQ(ReadDword(key, u"v0"), 7u);
    // The last value is asked for in another letter case, so the lookup among many values also has
    // to ignore case.
    EXPECT_EQ(ReadDword(key, u"V99999"), 7u);
    RegCloseKey(key);
}

// Setting a value to what it already is leaves the file alone: its comments
// and line ends stay as the user wrote them.
TEST_F(RegistryTest, WritesTheFileOnlyWhenAValueChanges) {
    const std::string handWritten =
        "REGEDIT4\r\n; my settings\r\n[HKEY_CLASSES_ROOT\\Hollowmere\\Pellucan]\r\n"
        "\"showdays\"=dword:00000001\r\n\"title\"=\"Mine\"\r\n";
    writeFile(handWritten);
    HKEY key = OpenProgramKey();
    // Neither the value nor the different spelling of its name counts as a change.
    EXPECT_EQ(SetDword(key, u"ShowDays", 1), ERROR_SUCCESS);
    EXPECT_EQ(SetText(key, u"title", u"Mine"), ERROR_SUCCESS);
    // Compares every byte: a rewrite would show through the lost comment or changed line ends.
    EXPECT_EQ(fileText(), handWritten);
    // A real change does write the file, which shows that the calls above were not simply ignored.
    EXPECT_EQ(SetDword(key, u"showdays", 0), ERROR_SUCCESS);
    EXPECT_NE(fileText().find("\"showdays\"=dword:00000000"), std::string::npos);
    RegCloseKey(key);
}

namespace {

// The mask drops the file type and keeps the permission, set-id and sticky bits. If stat fails,
// the check reports it and the zeroed struct gives 0.
mode_t ModeOf(const std::filesystem::path& path) {
    struct stat status {};
    EXPECT_EQ(stat(path.c_str(), &status), 0) << path;
    return status.st_mode & 07777;
}

// A new registry is private; a rewrite keeps the bits the user gave it.
TEST_F(RegistryTest, TheFileKeepsItsPermissionBits) {
    HKEY key = OpenProgramKey();
    EXPECT_EQ(SetDword(key, u"showdays", 1), ERROR_SUCCESS);
    EXPECT_EQ(ModeOf(file()), 0600u);
    for (const mode_t mode : {0600, 0640, 0644}) {
        ASSERT_EQ(chmod(file().c_str(), mode), 0);
        // The mode doubles as the value. 0600, 0640 and 0644 are 384, 416 and 420, each unlike the
        // value before it, so every pass really rewrites the file; an unchanged value would leave
        // it alone and prove nothing.
        EXPECT_EQ(SetDword(key, u"showdays", mode), ERROR_SUCCESS);
        EXPECT_EQ(ModeOf(file()), mode);
    }
    RegCloseKey(key);
}

// A device folder that does not exist yet is made for this user alone.
TEST_F(RegistryTest, ANewDeviceFolderIsPrivate) {
    // Neither of the two levels exists, so the first write has to create both.
    const std::filesystem::path fresh = folder_ / "fresh" / "device";
    setenv("PELLUCAN_HOME", (fresh.string() + "/").c_str(), 1);
    // The reload follows the change of the variable, so that the registry starts over with the new
    // folder.
    device::ReloadRegistry();
    HKEY key = OpenProgramKey();
    EXPECT_EQ(SetDword(key, u"showdays", 1), ERROR_SUCCESS);
    RegCloseKey(key);
    EXPECT_TRUE(std::filesystem::exists(fresh / "registry.reg"));
    EXPECT_EQ(ModeOf(fresh), 0700u);
}

}  // namespace

namespace {

// A line that cannot be read costs only itself (and a key line the values
// under it): every other value is read, the line is named, and the file as
// it was is kept beside it; the next write leaves the line out.
TEST_F(RegistryTest, ALineThatCannotBeReadCostsOnlyItsValues) {
    struct Case {
        const char* what;
        const char* lines;  // from line 4, before the last key
        const char* named;
    };
    const Case cases[] = {
        {"too many digits", "\"y\"=dword:123456789\n", "line 4;"},
        {"an unterminated text", "\"y\"=\"open\n", "line 4;"},
        {"a bad byte", "\"y\"=hex:1g\n", "line 4;"},
        {"an unknown root", "[HKEY_NOWHERE\\B]\n\"y\"=dword:2\n", "lines 4, 5;"},
        {"an unclosed key", "[HKEY_CLASSES_ROOT\\B\n\"y\"=dword:2\n", "lines 4, 5;"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove_all(folder_);
        std::filesystem::create_directories(folder_);
        device::ReloadRegistry();
        const std::string text = std::string("REGEDIT4\n[HKEY_CLASSES_ROOT\\A]\n\"x\"=dword:1\n") +
                                 c.lines + "[HKEY_CLASSES_ROOT\\C]\n\"z\"=\"kept\"\n";
        writeFile(text);
        testing::internal::CaptureStderr();
        HKEY a = nullptr, c2 = nullptr;
        ASSERT_EQ(RegOpenKeyExW(HKEY_CLASSES_ROOT, u"A", 0, 0, &a), ERROR_SUCCESS);
        const std::string errors = testing::internal::GetCapturedStderr();
        EXPECT_EQ(ReadDword(a, u"x"), 1u);
        // The result is not needed, as the helper checks the status. For the bad key lines this
        // also shows that y does not slip into the key above them.
        ReadDword(a, u"y", ERROR_FILE_NOT_FOUND);
        // This key comes after the bad lines, so finding it shows that reading goes on at the next
        // good key line.
        ASSERT_EQ(RegOpenKeyExW(HKEY_CLASSES_ROOT, u"C", 0, 0, &c2), ERROR_SUCCESS);
        EXPECT_EQ(ReadText(c2, u"z"), u"kept");
        EXPECT_NE(errors.find("registry.reg cannot be read at " + std::string(c.named)),
                  std::string::npos)
            << errors;
        std::vector<std::filesystem::path> aside;
        // Unlike a file with no readable header, this one stays in place, so it is left out when
        // looking for the copy.
        for (const auto& entry : std::filesystem::directory_iterator(folder_))
            if (entry.path() != file()) aside.push_back(entry.path());
        ASSERT_EQ(aside.size(), 1u);
        std::ifstream in(aside[0], std::ios::binary);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), text);

        // Changing x from 1 to 3 forces a rewrite, which is what drops the unreadable line from
        // the file.
        EXPECT_EQ(SetDword(a, u"x", 3), ERROR_SUCCESS);
        EXPECT_EQ(fileText().find("\"y\""), std::string::npos) << fileText();
        EXPECT_NE(fileText().find("\"z\"=\"kept\""), std::string::npos);
        RegCloseKey(a);
        RegCloseKey(c2);
    }
}

}  // namespace
