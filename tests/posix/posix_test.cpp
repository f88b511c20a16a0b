// The POSIX back end on real directories.
#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <locale.h>
#include <stdlib.h>
#include <poll.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <thread>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "platform/console.h"
#include "platform/common/console_buffered.h"
#include "platform/listing.h"
#include "platform/note.h"

#ifdef QUIBRAX_WRAPPED_READDIR
// The listing's readdir (linked with --wrap=readdir): it may be told to
// give no file type, as some file systems do (DT_UNKNOWN).
bool readdir_gives_no_type;
int readdir_calls;

extern "C" dirent* __real_readdir(DIR* directory);

extern "C" dirent* __wrap_readdir(DIR* directory) {
    ++readdir_calls;
    dirent* entry = __real_readdir(directory);
    if (entry && readdir_gives_no_type) entry->d_type = DT_UNKNOWN;
    return entry;
}
#endif

namespace {

// A fresh temporary directory, made the current one for the test.
class InTempDir : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/quibrax_test_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_ = pattern;
        ASSERT_NE(getcwd(old_, sizeof old_), nullptr);
        ASSERT_EQ(chdir(dir_.c_str()), 0);
        setlocale(LC_CTYPE, "C");
    }
    void TearDown() override {
        setlocale(LC_CTYPE, "C");
        ASSERT_EQ(chdir(old_), 0);
        ASSERT_EQ(system(("rm -rf " + dir_).c_str()), 0);
    }

    static void write_file(const std::string& name, const std::string& contents, mode_t mode = 0644) {
        int fd = open(name.c_str(), O_WRONLY | O_CREAT | O_TRUNC, mode);
        ASSERT_GE(fd, 0) << name;
        ASSERT_EQ(write(fd, contents.data(), contents.size()), static_cast<ssize_t>(contents.size()));
        close(fd);
        chmod(name.c_str(), mode);
    }

    static std::string read_file(const std::string& name) {
        std::ifstream in(name, std::ios::binary);
        std::stringstream all;
        all << in.rdbuf();
        return all.str();
    }

    // Name and size of every entry one pass delivers, in order.
    static std::vector<std::pair<std::string, uint64_t>> pass() {
        std::vector<std::pair<std::string, uint64_t>> seen;
        listing_entry e;
        for (int end = list_first("*.*", 0, &e); end == 0; end = list_next(&e))
            seen.emplace_back(e.name, e.size);
        return seen;
    }

    std::string dir_;
    char old_[4096];
};

void make_socket(const char* name) {
    int s = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un a = {};
    a.sun_family = AF_UNIX;
    std::strcpy(a.sun_path, name);
    bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
    close(s);
}

// Makes this (single-threaded, forked) process root of a new user
// namespace, the user and group mapped to root there: it may then override
// the permission bits of the user's own files. False where the system
// allows no such namespace.
bool become_root_of_own_user_namespace() {
    uid_t uid = geteuid();
    gid_t gid = getegid();
    if (unshare(CLONE_NEWUSER) != 0) return false;
    auto put = [](const char* file, const std::string& text) {
        int fd = open(file, O_WRONLY);
        bool ok = fd >= 0 && write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
        if (fd >= 0) close(fd);
        return ok;
    };
    return put("/proc/self/setgroups", "deny") && put("/proc/self/uid_map", "0 " + std::to_string(uid) + " 1") &&
           put("/proc/self/gid_map", "0 " + std::to_string(gid) + " 1");
}

// Tries the note in a child that is root, or root of a user namespace of
// its own, once `prepare` has set the scene there: 0 where the note was
// refused, 1 where it was opened, 77 where the scene could not be set,
// -1 where the child was lost.
template <typename Prepare>
int note_tried_as_root(Prepare prepare) {
    pid_t child = fork();
    if (child < 0) return -1;
    if (child == 0) {
        if (geteuid() != 0 && !become_root_of_own_user_namespace()) _exit(77);
        if (!prepare()) _exit(77);
        note_file note = note_make("LIESMICH.QBX");
        note_write(note, "April, April!  ", 15);
        note_close(note);
        _exit(note == NOTE_NONE ? 0 : 1);
    }
    int status = 0;
    if (waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
}

TEST_F(InTempDir, ListsOnlyVisibleRegularFiles) {
    write_file("plain.txt", "abc");
    write_file("empty", "");
    write_file("readonly.doc", "12345", 0444);
    write_file(".hidden", "x");
    ASSERT_EQ(mkdir("subdir", 0755), 0);
    ASSERT_EQ(symlink("plain.txt", "link"), 0);
    ASSERT_EQ(symlink("nowhere", "dangling"), 0);
    ASSERT_EQ(mkfifo("fifo", 0644), 0);
    make_socket("socket");

    std::map<std::string, uint64_t> expected = {{"plain.txt", 3}, {"empty", 0}, {"readonly.doc", 5}};
    std::map<std::string, uint64_t> seen;
    for (auto& e : pass()) seen[e.first] = e.second;
    EXPECT_EQ(seen, expected);
#ifdef QUIBRAX_WRAPPED_READDIR
    // The same where the file system gives no type: each entry's own is asked.
    readdir_gives_no_type = true;
    readdir_calls = 0;
    seen.clear();
    for (auto& e : pass()) seen[e.first] = e.second;
    readdir_gives_no_type = false;
    EXPECT_GT(readdir_calls, 0) << "the listing's readdir is not the test's";
    EXPECT_EQ(seen, expected) << "with no file type from the file system";
#endif
}

TEST_F(InTempDir, EachPassStartsAfreshInTheDirectorysOrder) {
    for (const char* name : {"a", "b", "c", "d"}) write_file(name, name);
    std::vector<std::pair<std::string, uint64_t>> first = pass();
    ASSERT_EQ(first.size(), 4u);
    listing_entry e;
    ASSERT_EQ(list_first("*.*", 0, &e), 0);
    ASSERT_EQ(list_next(&e), 0);  // left in the middle
    EXPECT_EQ(pass(), first);
    // A file made between the passes is seen by the next one.
    write_file("e", "");
    EXPECT_EQ(pass().size(), 5u);
}

TEST_F(InTempDir, AnUnreadableDirectoryListsNothing) {
    ASSERT_EQ(rmdir(dir_.c_str()), 0);  // the current directory is gone
    EXPECT_TRUE(pass().empty());
    ASSERT_EQ(mkdir(dir_.c_str(), 0700), 0);
}

TEST_F(InTempDir, NamesAreShownSafelyInTheLocalesCharacterSet) {
    write_file("bad\nname\x1b[31m", "");
    write_file("Gr\xc3\xbc\xc3\x9f" "e", "");
    write_file("a_name_far_too_long_for_its_column.txt", "");

    std::map<std::string, bool> c_locale;
    for (auto& e : pass()) c_locale[e.first] = true;
    EXPECT_TRUE(c_locale.count("bad?name?[31m"));
    EXPECT_TRUE(c_locale.count("Gr????e"));
    EXPECT_TRUE(c_locale.count("a_name_far_to~.txt"));

    ASSERT_NE(setlocale(LC_CTYPE, "C.UTF-8"), nullptr);
    std::map<std::string, bool> utf8;
    for (auto& e : pass()) utf8[e.first] = true;
    EXPECT_TRUE(utf8.count("bad?name?[31m"));
    EXPECT_TRUE(utf8.count("Gr\xc3\xbc\xc3\x9f" "e"));
}

TEST_F(InTempDir, NewNoteFileIsPlainAndFollowsTheUmask) {
    mode_t old = umask(022);
    note_file note = note_make("LIESMICH.QBX");
    umask(old);
    ASSERT_NE(note, NOTE_NONE);
    note_write(note, "April, April!  ", 15);
    note_write(note, "April, April!  ", 15);
    note_close(note);
    struct stat st;
    ASSERT_EQ(lstat("LIESMICH.QBX", &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode));
    EXPECT_EQ(st.st_mode & 0777, 0644u);
    EXPECT_EQ(read_file("LIESMICH.QBX"), "April, April!  April, April!  ");
}

TEST_F(InTempDir, OldNoteFileIsCutAndKeepsItsMode) {
    write_file("LIESMICH.QBX", std::string(5000, 'o'), 0600);
    note_file note = note_make("LIESMICH.QBX");
    ASSERT_NE(note, NOTE_NONE);
    note_write(note, "April, April!  ", 15);
    note_close(note);
    EXPECT_EQ(read_file("LIESMICH.QBX"), "April, April!  ");
    struct stat st;
    ASSERT_EQ(stat("LIESMICH.QBX", &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

// Whatever stands at the name that is not a writable regular file is left
// exactly as it was, and nothing else is touched through it.
TEST_F(InTempDir, NoteFileRefusesEverythingElseAtItsName) {
    struct setup {
        const char* what;
        void (*make)();
    };
    const setup cases[] = {
        {"read-only file", [] { write_file("LIESMICH.QBX", "keep me", 0444); }},
        {"no write bit at all", [] { write_file("LIESMICH.QBX", "keep me", 0); }},
        {"directory", [] { mkdir("LIESMICH.QBX", 0755); }},
        {"link to a file", [] { write_file("target", "keep me"); symlink("target", "LIESMICH.QBX"); }},
        {"dangling link", [] { symlink("target", "LIESMICH.QBX"); }},
        {"FIFO without reader", [] { mkfifo("LIESMICH.QBX", 0666); }},
        {"socket", [] { make_socket("LIESMICH.QBX"); }},
        {"link to a device", [] { symlink("/dev/null", "LIESMICH.QBX"); }},
        // Its data lives under another name too: cutting it would empty that.
        {"hard link to a file elsewhere", [] { write_file("target", "keep me"); link("target", "LIESMICH.QBX"); }},
    };
    for (const setup& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(system("rm -rf ./* ./.[!.]*"), 0);
        c.make();
        struct stat before;
        ASSERT_EQ(lstat("LIESMICH.QBX", &before), 0);
        std::string target_before = read_file("target");
        bool target_existed = access("target", F_OK) == 0;

        note_file note = note_make("LIESMICH.QBX");
        EXPECT_EQ(note, NOTE_NONE);
        note_write(note, "April, April!  ", 15);
        note_close(note);

        struct stat after;
        ASSERT_EQ(lstat("LIESMICH.QBX", &after), 0);
        EXPECT_EQ(after.st_mode, before.st_mode);
        EXPECT_EQ(after.st_size, before.st_size);
        EXPECT_EQ(after.st_mtim.tv_sec, before.st_mtim.tv_sec);
        EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
        if (S_ISREG(before.st_mode)) {
            // A file of mode 0 only root can read: made readable, after its
            // mode was compared, whoever runs the test.
            chmod("LIESMICH.QBX", 0400);
            EXPECT_EQ(read_file("LIESMICH.QBX"), "keep me");
        }
        EXPECT_EQ(read_file("target"), target_before);
        // Nothing is made through a link either: a dangling one's target stays absent.
        EXPECT_EQ(access("target", F_OK) == 0, target_existed);
    }
}

// A normal user's kernel refuses a read-only file before the program
// looks at it; root's lets it through, and the program must refuse it by
// its permission bits. That takes a process that may write what the bits
// forbid: root, or a normal user as root of a user namespace of its own
// (which may override the bits of the user's own files).
TEST_F(InTempDir, AReadOnlyFileIsRefusedByItsBitsWhereTheProcessMayWriteIt) {
    const mode_t modes[] = {0444, 0};
    for (mode_t mode : modes) {
        SCOPED_TRACE(mode);
        write_file("LIESMICH.QBX", "keep me", mode);
        int status = note_tried_as_root([] {
            int fd = open("LIESMICH.QBX", O_WRONLY);
            if (fd < 0) return false;
            close(fd);
            return true;
        });
        ASSERT_GE(status, 0);
        if (status == 77)
            GTEST_SKIP() << "needs root or a user namespace: this process may not write a file its bits forbid";
        EXPECT_EQ(status, 0) << "the read-only note was opened";
        struct stat st;
        ASSERT_EQ(lstat("LIESMICH.QBX", &st), 0);
        EXPECT_EQ(st.st_mode & 07777, mode);
        chmod("LIESMICH.QBX", 0600);
        EXPECT_EQ(read_file("LIESMICH.QBX"), "keep me");
        unlink("LIESMICH.QBX");
    }
}

// Mounting takes root, or a normal user as root of a user namespace of
// its own; either way the mount is made in a mount namespace of the test's
// own, gone with it.
TEST_F(InTempDir, AFileMountedOverTheNoteIsRefused) {
    write_file("LIESMICH.QBX", "");
    std::string elsewhere = dir_ + ".elsewhere";
    write_file(elsewhere, "keep me");
    int status = note_tried_as_root([&elsewhere] {
        return unshare(CLONE_NEWNS) == 0 && mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
               mount(elsewhere.c_str(), "LIESMICH.QBX", nullptr, MS_BIND, nullptr) == 0;
    });
    std::string kept = read_file(elsewhere);
    unlink(elsewhere.c_str());
    ASSERT_GE(status, 0);
    if (status == 77)
        GTEST_SKIP() << "needs root or a user namespace: no bind mount here";
    EXPECT_EQ(status, 0) << "the note was opened through the mount";
    EXPECT_EQ(kept, "keep me");
    EXPECT_EQ(read_file("LIESMICH.QBX"), "");
}

// A tmpfs of four pages, three of them taken: the note fills the last,
// and the copy that does not fit is cut off again. Once there is room
// again, the copies go on.
TEST_F(InTempDir, AFullDiskLeavesWholeCopiesOnly) {
    ASSERT_EQ(mkdir("small", 0755), 0);
    std::string small = dir_ + "/small";
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        if (geteuid() != 0 && !become_root_of_own_user_namespace()) _exit(77);
        if (unshare(CLONE_NEWNS) != 0 || mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            mount("none", small.c_str(), "tmpfs", 0, "size=16k") != 0 || chdir(small.c_str()) != 0)
            _exit(77);
        const std::string filler(3 * 4096, 'x');
        int fill = open("filler", O_WRONLY | O_CREAT, 0644);
        if (fill < 0 || write(fill, filler.data(), filler.size()) != static_cast<ssize_t>(filler.size())) _exit(77);
        close(fill);
        note_file note = note_make("LIESMICH.QBX");
        if (note == NOTE_NONE) _exit(2);
        for (int i = 0; i < 300; ++i) note_write(note, "April, April!  ", 15);
        struct stat st;
        if (stat("LIESMICH.QBX", &st) != 0 || st.st_size != 4095) _exit(3);  // 273 copies
        unlink("filler");
        for (int i = 0; i < 10; ++i) note_write(note, "April, April!  ", 15);
        note_close(note);
        std::string all = read_file("LIESMICH.QBX"), expected;
        for (int i = 0; i < 283; ++i) expected += "April, April!  ";
        _exit(all == expected ? 0 : 4);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    if (WEXITSTATUS(status) == 77) GTEST_SKIP() << "needs root or a user namespace: no tmpfs of its own here";
    EXPECT_NE(WEXITSTATUS(status), 2) << "no note on the small tmpfs";
    EXPECT_NE(WEXITSTATUS(status), 3) << "the full note is not 273 whole copies";
    EXPECT_NE(WEXITSTATUS(status), 4) << "the copies did not go on once there was room";
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

TEST_F(InTempDir, TheNoteIsWrittenAtItsCurrentEndWhenCutFromOutside) {
    note_file note = note_make("LIESMICH.QBX");
    ASSERT_NE(note, NOTE_NONE);
    note_write(note, "April, April!  ", 15);
    ASSERT_EQ(truncate("LIESMICH.QBX", 0), 0);  // an editor saving in place
    note_write(note, "April, April!  ", 15);
    note_close(note);
    EXPECT_EQ(read_file("LIESMICH.QBX"), "April, April!  ");
}

// Standard output left non-blocking, with a slow reader: every byte
// arrives, in order, none is dropped on EAGAIN.
TEST(BufferedConsole, WaitsForANonBlockingOutputInsteadOfDroppingText) {
    int pipe_fds[2];
    ASSERT_EQ(pipe(pipe_fds), 0);
    fcntl(pipe_fds[1], F_SETFL, fcntl(pipe_fds[1], F_GETFL) | O_NONBLOCK);
    int saved = dup(STDOUT_FILENO);
    ASSERT_EQ(dup2(pipe_fds[1], STDOUT_FILENO), STDOUT_FILENO);
    close(pipe_fds[1]);

    std::string got;
    std::thread reader([&] {
        char buf[4096];
        usleep(100000);  // the pipe is full long before this
        for (ssize_t n; (n = read(pipe_fds[0], buf, sizeof buf)) > 0;) {
            got.append(buf, static_cast<size_t>(n));
            usleep(200);
        }
    });
    std::string sent;
    for (int i = 0; i < 20000; ++i) {
        std::string line = "\nline " + std::to_string(i);
        console_print(line.c_str());
        sent += line;
    }
    common_console_flush();
    dup2(saved, STDOUT_FILENO);  // closes the pipe's last write end
    close(saved);
    reader.join();
    close(pipe_fds[0]);
    EXPECT_EQ(got.size(), sent.size());
    EXPECT_TRUE(got == sent);
}

TEST_F(InTempDir, NoteFileOverADeviceNodeIsRefused) {
    // Not even root of a user namespace may make a device node.
    if (mknod("LIESMICH.QBX", S_IFCHR | 0666, makedev(1, 3)) != 0) GTEST_SKIP() << "no mknod here (needs root)";
    EXPECT_EQ(note_make("LIESMICH.QBX"), NOTE_NONE);
    struct stat st;
    ASSERT_EQ(lstat("LIESMICH.QBX", &st), 0);
    EXPECT_TRUE(S_ISCHR(st.st_mode));
}

}  // namespace
