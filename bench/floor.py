"""Writes the floor program: a minimal C++ program that prints the bytes of
the given files (meta, help, guard) and exits as the plug-in does."""
import sys


def literal(path):
    data = open(path, 'rb').read()
    return '"' + ''.join('\\x%02x' % b for b in data) + '"'


meta, help_, guard = sys.argv[1:4]
print('''#include <cstdio>
#include <cstring>

static const char kMeta[] = %s;
static const char kHelp[] = %s;
static const char kGuard[] = %s;

int main(int argc, char** argv) {
  const char* which = argc > 1 ? argv[1] : "meta";
  const char* text = kMeta;
  std::size_t size = sizeof kMeta - 1;
  int status = 0;
  if (std::strcmp(which, "help") == 0) {
    text = kHelp;
    size = sizeof kHelp - 1;
  } else if (std::strcmp(which, "guard") == 0) {
    text = kGuard;
    size = sizeof kGuard - 1;
    status = 1;
  }
  std::fwrite(text, 1, size, stdout);
  return status;
}''' % (literal(meta), literal(help_), literal(guard)))
