// How the built installation program replaces a stored program on a real
// file system: it keeps the owner, group, mode and links of the program
// and of its .bak, refuses to leave a set-ID bit on a file of another
// owner, lets no change be lost to a second run at the same time, and
// leaves the program, its .bak and the folder as they were when it fails.
#include <fcntl.h>
#include <grp.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <set>

#include <gtest/gtest.h>

#include "other_user.h"
#include "program_copy.h"

namespace {

constexpr uid_t kNobody = 65534;
constexpr gid_t kNogroup = 65534;

struct How {
  uid_t uid = 0;          // the user it runs as, when the test runs as root
  rlim_t size_limit = 0;  // RLIMIT_FSIZE, when not 0
  const char* installer = NORVILE_INSTALL_PROGRAM;
};

// Starts the built installer; every child waits until the write end of
// `gate` is closed, so that several start at the same moment.
// Its standard error goes to err (not a file, which the size limit would
// cut), or nowhere.
pid_t Start(const std::vector<std::string>& args, const How& how, const int* gate, int err = -1) {
  const pid_t pid = ::fork();
  if (pid != 0) return pid;
  if (gate) {
    ::close(gate[1]);
    char c;
    while (::read(gate[0], &c, 1) < 0 && errno == EINTR) {
    }
  }
  const int null = ::open("/dev/null", O_WRONLY);
  ::dup2(null, 1);
  ::dup2(err >= 0 ? err : null, 2);
  if (how.uid != 0 && (::setgroups(0, nullptr) != 0 || ::setresgid(kNogroup, kNogroup, kNogroup) != 0 ||
                       ::setresuid(how.uid, how.uid, how.uid) != 0)) {
    ::_exit(126);
  }
  if (how.size_limit != 0) {
    const rlimit limit{how.size_limit, how.size_limit};
    ::setrlimit(RLIMIT_FSIZE, &limit);
  }
  std::vector<char*> argv{const_cast<char*>(how.installer)};
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  ::execv(argv[0], argv.data());
  ::_exit(127);
}

// The exit code, or 128 + the signal that ended it.
int Finish(pid_t pid) {
  int status = 0;
  ::waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

RunResult RunProgram(const ProgramCopy& program, std::vector<std::string> args, const How& how = {}) {
  args.insert(args.begin(), program.path());
  int err[2];
  EXPECT_EQ(::pipe2(err, O_CLOEXEC), 0);
  const pid_t pid = Start(args, how, nullptr, err[1]);
  ::close(err[1]);
  RunResult r{0, "", ""};
  char buf[4096];
  for (ssize_t n; (n = ::read(err[0], buf, sizeof buf)) > 0;) r.err.append(buf, static_cast<size_t>(n));
  ::close(err[0]);
  r.code = Finish(pid);
  return r;
}

std::set<std::string> FilesIn(const std::string& folder) {
  std::set<std::string> names;
  for (const auto& f : std::filesystem::directory_iterator(folder)) names.insert(f.path().filename().string());
  return names;
}

struct stat StatOf(const std::string& path) {
  struct stat st {};
  EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
  return st;
}

const std::vector<std::string> kChange = {"bind", "char-left", "primary", "^K^L"};

bool Changed(const ProgramCopy& program) {
  return program.Area().substr(norvile::kPrimaryOffset, 5) == std::string("\x01\x0D\x02\x0B\x0C", 5);
}

struct OwnerCase {
  const char* name;
  uid_t uid;
  gid_t gid;
  mode_t mode;
  bool linked;  // a second name for the program
};

void PrintTo(const OwnerCase& c, std::ostream* os) { *os << c.name; }

class Owners : public ::testing::TestWithParam<OwnerCase> {};

// As root: the program and its .bak stay the owner's, with their mode, and
// the second name still names the changed program.
TEST_P(Owners, AreKeptWithModeAndLinks) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to make files of another user";
  const OwnerCase& c = GetParam();
  ProgramCopy program;
  const std::string link = program.folder() + "/other-name";
  if (c.linked) {
    ASSERT_EQ(::link(program.path().c_str(), link.c_str()), 0);
  }
  ASSERT_EQ(::chown(program.path().c_str(), c.uid, c.gid), 0);
  ASSERT_EQ(::chmod(program.path().c_str(), c.mode), 0);

  const RunResult r = RunProgram(program, kChange);
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_TRUE(Changed(program));
  for (const std::string& file : {program.path(), program.path() + ".bak"}) {
    const struct stat st = StatOf(file);
    EXPECT_EQ(st.st_uid, c.uid) << file;
    EXPECT_EQ(st.st_gid, c.gid) << file;
    EXPECT_EQ(st.st_mode & 07777, c.mode) << file;
  }
  EXPECT_EQ(StatOf(program.path()).st_nlink, c.linked ? 2u : 1u);
  if (c.linked) {
    EXPECT_TRUE(ReadBytes(link) == program.Bytes());
  }
  EXPECT_TRUE(ReadBytes(program.path() + ".bak") == program.original());
}

INSTANTIATE_TEST_SUITE_P(Cases, Owners,
                         ::testing::Values(OwnerCase{"SetUserIdOfAnotherUser", kNobody, kNogroup, 04755, false},
                                           OwnerCase{"PrivateToAnotherUser", kNobody, kNogroup, 0700, false},
                                           OwnerCase{"SetGroupIdOfAnotherGroup", 0, kNogroup, 02755, false},
                                           OwnerCase{"HardLinked", 0, 0, 0755, true},
                                           OwnerCase{"HardLinkedOfAnotherUser", kNobody, kNogroup, 04755, true}),
                         [](const auto& p) { return std::string(p.param.name); });

// As a user who may write the program but not give files away: the
// program is written into, so it stays root's; a set-ID bit that its .bak
// could not keep is refused before anything changes.
TEST(Owners, OfAnotherUserAsAnUnprivilegedUser) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to become another user (nobody)";
  const testusers::ProgramForUser installer(NORVILE_INSTALL_PROGRAM, kNobody, kNogroup);
  if (installer.path().empty()) GTEST_SKIP() << installer.why();
  struct {
    mode_t mode;
    bool done;
  } const cases[] = {{0666, true}, {02777, false}, {04777, false}};
  for (const auto& c : cases) {
    ProgramCopy program;
    ASSERT_EQ(::chmod(program.folder().c_str(), 0777), 0);
    ASSERT_EQ(::chmod(program.path().c_str(), c.mode), 0);
    const RunResult r = RunProgram(program, kChange, {.uid = kNobody, .installer = installer.path().c_str()});
    SCOPED_TRACE(c.mode);
    EXPECT_EQ(r.code, c.done ? 0 : 1) << r.err;
    EXPECT_EQ(Changed(program), c.done);
    const struct stat st = StatOf(program.path());
    EXPECT_EQ(st.st_uid, 0u);
    EXPECT_EQ(st.st_gid, 0u);
    EXPECT_EQ(st.st_mode & 07777, c.mode);
    if (c.done) {
      EXPECT_TRUE(ReadBytes(program.path() + ".bak") == program.original());
      EXPECT_EQ(StatOf(program.path() + ".bak").st_mode & 07777, c.mode);
    } else {
      EXPECT_NE(r.err.find("would lose its set-"), std::string::npos) << r.err;
      EXPECT_EQ(FilesIn(program.folder()), std::set<std::string>{"norvile"});
    }
  }
}

// Runs at once on one program each bind a key of their own: all of them
// are there in the end, and the .bak holds the program before the last.
TEST(AtOnce, NoChangeIsLost) {
  ProgramCopy program;
  const int commands[] = {21, 22, 23, 24, 25, 26, 27, 29};
  int gate[2];
  ASSERT_EQ(::pipe(gate), 0);
  std::vector<pid_t> runs;
  for (size_t i = 0; i < std::size(commands); ++i) {
    runs.push_back(
        Start({program.path(), "bind", std::to_string(commands[i]), "secondary", "Shift-F" + std::to_string(i + 1)}, {},
              gate));
  }
  ::close(gate[0]);
  ::close(gate[1]);
  for (pid_t run : runs) EXPECT_EQ(Finish(run), 0);
  const std::string list = program.Run({}).out, backup = ReadBytes(program.path() + ".bak");
  int in_backup = 0;
  for (size_t i = 0; i < std::size(commands); ++i) {
    const std::string key = "Shift-F" + std::to_string(i + 1) + "\n";
    EXPECT_NE(list.find(key), std::string::npos) << key << list;
    in_backup += backup.find(std::string("\x02\x00", 2) + static_cast<char>(0x54 + i)) != std::string::npos;
  }
  EXPECT_EQ(in_backup, static_cast<int>(std::size(commands)) - 1);
  EXPECT_EQ(FilesIn(program.folder()), (std::set<std::string>{"norvile", "norvile.bak"}));
}

// A change that fails leaves the program and the .bak of the change
// before as they were, and no new file in the folder.
class Failed : public ::testing::Test {
 protected:
  void SetUp() override { WriteBytes(program_.path() + ".bak", "the program before the last change"); }
  void ExpectAsBefore(const RunResult& r, const std::string& reason) {
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.err.find(reason), std::string::npos) << r.err;
    EXPECT_TRUE(program_.Bytes() == program_.original());
    EXPECT_EQ(ReadBytes(program_.path() + ".bak"), "the program before the last change");
    EXPECT_EQ(FilesIn(program_.folder()), (std::set<std::string>{"norvile", "norvile.bak"}));
  }
  ProgramCopy program_;
};

TEST_F(Failed, ImmutableProgram) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to make a file immutable";
  const std::string chattr = "chattr +i '" + program_.path() + "' 2>/dev/null";
  if (std::system(chattr.c_str()) != 0) GTEST_SKIP() << "this file system cannot make a file immutable";
  const RunResult r = RunProgram(program_, kChange);
  std::system(("chattr -i '" + program_.path() + "'").c_str());
  ExpectAsBefore(r, "Operation not permitted");
}

// Over the file-size limit the installer is not killed: it removes its
// new file and says why.
TEST_F(Failed, FileSizeLimit) {
  const RunResult r = RunProgram(program_, kChange, {.size_limit = 100});
  ExpectAsBefore(r, "File too large");
}

}  // namespace
