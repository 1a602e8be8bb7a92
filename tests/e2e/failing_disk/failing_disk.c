// Loaded into the editor with LD_PRELOAD, it makes one file's disk fail
// the way a disk that goes bad does: the first NORVILE_FAIL_AFTER bytes
// written to the file go through, the write after them fails with EIO,
// and from then on every write, cut, flush or time change of the file
// fails with EROFS, as on a file system that went read-only after an
// error. The file is the one with inode NORVILE_FAIL_INODE; all others
// are left alone.
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

static long budget = -1;  // bytes still let through; -1 before the first look
static int failed;        // the EIO was given

static int Failing(int fd) {
  const char* inode = getenv("NORVILE_FAIL_INODE");
  struct stat st;
  if (!inode || fstat(fd, &st) != 0 || st.st_ino != strtoull(inode, NULL, 10)) return 0;
  if (budget < 0) {
    const char* after = getenv("NORVILE_FAIL_AFTER");
    budget = after ? atol(after) : 0;
  }
  return 1;
}

// How many of count bytes may go through; -1 with errno set for none.
static ssize_t Allowed(int fd, size_t count) {
  if (!Failing(fd)) return (ssize_t)count;
  if (failed) {
    errno = EROFS;
    return -1;
  }
  if (budget == 0) {
    failed = 1;
    errno = EIO;
    return -1;
  }
  const size_t n = count < (size_t)budget ? count : (size_t)budget;
  budget -= (long)n;
  return (ssize_t)n;
}

static int Refused(int fd) {
  if (!Failing(fd) || !failed) return 0;
  errno = EROFS;
  return 1;
}

#define NEXT(name) ((__typeof__(&name))dlsym(RTLD_NEXT, #name))

ssize_t write(int fd, const void* buf, size_t count) {
  const ssize_t n = Allowed(fd, count);
  return n < 0 ? -1 : NEXT(write)(fd, buf, (size_t)n);
}

ssize_t pwrite(int fd, const void* buf, size_t count, off_t at) {
  const ssize_t n = Allowed(fd, count);
  return n < 0 ? -1 : NEXT(pwrite)(fd, buf, (size_t)n, at);
}

ssize_t pwrite64(int fd, const void* buf, size_t count, off64_t at) {
  const ssize_t n = Allowed(fd, count);
  return n < 0 ? -1 : NEXT(pwrite64)(fd, buf, (size_t)n, at);
}

int ftruncate(int fd, off_t length) { return Refused(fd) ? -1 : NEXT(ftruncate)(fd, length); }
int ftruncate64(int fd, off64_t length) { return Refused(fd) ? -1 : NEXT(ftruncate64)(fd, length); }
int fsync(int fd) { return Refused(fd) ? -1 : NEXT(fsync)(fd); }
int fdatasync(int fd) { return Refused(fd) ? -1 : NEXT(fdatasync)(fd); }
int futimens(int fd, const struct timespec times[2]) { return Refused(fd) ? -1 : NEXT(futimens)(fd, times); }
