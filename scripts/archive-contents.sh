# What a release archive must hold, for scripts/check-dist.sh and the test of
# scripts/dist.sh (sourced by both; needs python3).

# What one archive holds, as "mode owner name" lines.
archive_members() {
  case $1 in
    *.tar.gz) tar tvzf "$1" | awk '{ print $1, $2, $NF }' ;;
    *.zip)
      python3 - "$1" <<'PY'
import stat, sys, zipfile
for info in zipfile.ZipFile(sys.argv[1]).infolist():
    print(stat.filemode(info.external_attr >> 16), "0/0", info.filename)
PY
      ;;
  esac
}

# archive_expected BASE EXE DOCS: the lines archive_members gives for the
# archive of folder BASE holding EXE, with the .md files of the folder DOCS.
archive_expected() {
  local base=$1 exe=$2 docs=$3 doc
  local expected="drwxr-xr-x 0/0 $base/
-rw-r--r-- 0/0 $base/LICENSE
-rw-r--r-- 0/0 $base/README.md
drwxr-xr-x 0/0 $base/docs/"
  for doc in "$docs"/*.md; do
    expected+=$'\n'"-rw-r--r-- 0/0 $base/docs/${doc##*/}"
  done
  printf '%s\n' "$expected"$'\n'"-rwxr-xr-x 0/0 $base/$exe"
}

# archive_unpack ARCHIVE FOLDER
archive_unpack() {
  case $1 in
    *.tar.gz) tar xzf "$1" -C "$2" ;;
    *.zip) python3 -c 'import sys, zipfile; zipfile.ZipFile(sys.argv[1]).extractall(sys.argv[2])' "$1" "$2" ;;
  esac
}

# archive_broken_links FOLDER CHECKER: the relative links of FOLDER's
# README.md and docs/*.md that do not resolve inside it, one a line, but
# for the README files of tools/ and bench/, which are the repository's
# (the sandbox and the benchmarks are not released). Status 2 when the
# checker (scripts/check-links.py) could not check.
archive_broken_links() {
  local folder=$1 checker=$2 links status=0
  local repository_only='^[^:]+:[0-9]+: (\.\./)?(tools|bench)/README\.md(#[^:]*)?: there is no (tools|bench)/README\.md$'
  links=$(cd "$folder" && python3 -B "$checker" . README.md docs/*.md) || status=$?
  [[ $status -le 1 ]] || return 2
  grep -vE "$repository_only" <<<"$links" | grep -vE '^[0-9]+ broken link\(s\)$|^every relative link ' || true
}
