#!/usr/bin/env bash
# Times kestrava-cli -r over real network file systems served on 127.0.0.1, set up as the evidence
# tests set them up (tests/evidence/ssh_share.cpp, smb_share.cpp): sshd on a free port with its own
# host key, user key and config, mounted with sshfs; smbd on 127.0.0.1:445 with a guest share of
# its own, mounted with smbnetfs. Against each, a plain serial rename(2) loop over the same tree
# (bare_rename plain-rename-tree: no safety, no journal), the floor of any serial renamer. Times
# the run with its journal, the album mode and the undo, each on a fresh tree made on the server's
# side (so making it is quick), for a new and optionally an old kestrava-cli, and prints a Markdown
# table of medians per share with each figure against the serial loop. After each undo it also
# checks that the server's tree bears exactly the names it had before the run.
#
#   bench/share/real_share_bench.sh NEW_CLI [OLD_CLI]
#
# Environment: FILES and FOLDERS (default 1200 and 60) for sshfs, SMB_FILES and SMB_FOLDERS
# (default 400 and 20) for smbnetfs, which costs some 10 ms a call; REPEATS (default 1); ALBUM
# (default 1; 0 leaves the album mode out); DISK_DIR (default /var/tmp). Needs root, /dev/fuse,
# openssh-server, sshfs, samba and smbnetfs; a share it cannot start is skipped with the reason.
set -euo pipefail
shopt -s inherit_errexit # a step that fails inside a figure stops the benchmark too

here="$(cd "$(dirname "$0")" && pwd)"
root="$(cd "$here/../.." && pwd)"
if [ $# -lt 1 ] || [ $# -gt 2 ]; then
    echo "usage: $0 NEW_CLI [OLD_CLI]" >&2
    exit 2
fi
declare -A cli=([new]="$(realpath "$1")")
clis=(new)
if [ $# -eq 2 ]; then
    cli[old]="$(realpath "$2")"
    clis=(old new)
fi
for which in "${clis[@]}"; do
    [ -x "${cli[$which]}" ] || { echo "no kestrava-cli at ${cli[$which]}" >&2; exit 2; }
done
repeats="${REPEATS:-1}"
album="${ALBUM:-1}"
disk_dir="${DISK_DIR:-/var/tmp}"

work="$(mktemp -d "$disk_dir/kestrava-real-share-bench-XXXXXX")"
mounts=()
servers=()
cleanup() {
    local status=$?
    set +e
    [ "$status" -eq 0 ] || echo "the benchmark stopped (exit status $status); cleaning up" >&2
    for mount_point in "${mounts[@]}"; do
        unmount "$mount_point"
    done
    for pid in "${servers[@]}"; do
        stop_server "$pid"
    done
    rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

c++ -O2 -std=c++20 "$root/bench/cli/bare_rename.cpp" -o "$work/bare_rename"

# --- Servers and mounts ------------------------------------------------------------------------

# Starts a server in a session and process group of its own (so that stopping it reaches the
# children it forks), its output to a log; the pid is in $started.
start_server() {  # log command...
    local log="$1"
    shift
    setsid "$@" </dev/null >>"$log" 2>&1 &
    started=$!
    servers+=("$started")
}

stop_server() {  # pid
    local pid="$1"
    kill -TERM -- "-$pid" 2>/dev/null || return 0
    for _ in $(seq 100); do
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.05
    done
    kill -KILL -- "-$pid" 2>/dev/null || true # the children that ignore SIGTERM
    wait "$pid" 2>/dev/null || true
}

port_accepts() {  # port
    (exec 3<>"/dev/tcp/127.0.0.1/$1") 2>/dev/null
}

is_fuse_mount() {  # path
    [ "$(stat -f -c %t "$1" 2>/dev/null)" = 65735546 ]
}

unmount() {  # path
    is_fuse_mount "$1" || return 0
    fusermount3 -u "$1" 2>/dev/null || umount "$1" 2>/dev/null || umount -l "$1" 2>/dev/null
}

# Polls the check every 50 ms for up to `seconds`, giving up once the server has ended.
wait_for() {  # seconds pid check...
    local seconds="$1" pid="$2"
    shift 2
    for _ in $(seq $((seconds * 20))); do
        "$@" && return 0
        kill -0 "$pid" 2>/dev/null || { "$@"; return; }
        sleep 0.05
    done
    return 1
}

last_lines() {  # log
    tail -n 5 "$1" 2>/dev/null | tr '\n' '|' || true
}

# A port on 127.0.0.1 that nothing listens on.
free_port() {
    local port
    for _ in $(seq 50); do
        port=$((20000 + RANDOM % 40000))
        port_accepts "$port" || { echo "$port"; return 0; }
    done
    return 1
}

# Each start_* sets $served (the server's folder) and $share (that folder as mounted), or $why_not.

start_sshfs() {
    local dir="$work/ssh"
    mkdir -p "$dir/served" "$dir/mnt"
    for tool in /usr/sbin/sshd /usr/bin/ssh-keygen /usr/bin/sshfs; do
        [ -x "$tool" ] || { why_not="$tool is not installed (openssh-server, sshfs)"; return 1; }
    done
    if ! { ssh-keygen -q -t ed25519 -N '' -f "$dir/host_key" &&
        ssh-keygen -q -t ed25519 -N '' -f "$dir/user_key" &&
        cp "$dir/user_key.pub" "$dir/authorized_keys"; }; then
        why_not="ssh-keygen could not make the keys"
        return 1
    fi
    mkdir -p /run/sshd # sshd refuses to start without its privilege separation directory
    local port
    port="$(free_port)" || { why_not="no free port on 127.0.0.1"; return 1; }
    cat >"$dir/sshd_config" <<EOF
Port $port
ListenAddress 127.0.0.1
HostKey $dir/host_key
PidFile none
AuthorizedKeysFile $dir/authorized_keys
PermitRootLogin prohibit-password
PasswordAuthentication no
KbdInteractiveAuthentication no
UsePAM no
StrictModes no
Subsystem sftp internal-sftp
EOF
    start_server "$dir/sshd.log" /usr/sbin/sshd -D -e -f "$dir/sshd_config"
    wait_for 20 "$started" port_accepts "$port" ||
        { why_not="sshd did not start on 127.0.0.1:$port: $(last_lines "$dir/sshd.log")"; return 1; }
    mounts+=("$dir/mnt")
    start_server "$dir/sshfs.log" sshfs -f -p "$port" \
        -o "IdentityFile=$dir/user_key,StrictHostKeyChecking=no,UserKnownHostsFile=/dev/null,BatchMode=yes,LogLevel=ERROR" \
        "root@127.0.0.1:$dir/served" "$dir/mnt"
    wait_for 20 "$started" is_fuse_mount "$dir/mnt" ||
        { why_not="sshfs could not mount the share: $(last_lines "$dir/sshfs.log")"; return 1; }
    served="$dir/served"
    share="$dir/mnt"
}

start_smbnetfs() {
    local dir="$work/smb"
    mkdir -p "$dir/served" "$dir/mnt"
    for tool in /usr/sbin/smbd /usr/bin/smbnetfs; do
        [ -x "$tool" ] || { why_not="$tool is not installed (samba, smbnetfs)"; return 1; }
    done
    # The evidence tests take turns at the one port under this lock; so does the benchmark.
    exec {port_lock}>/run/lock/kestrava-evidence-smb-445.lock
    flock -w 600 "$port_lock" || { why_not="port 445 stayed locked by evidence tests"; return 1; }
    port_accepts 445 &&
        { why_not="another server listens on 127.0.0.1:445, and smbnetfs connects to no other port"; return 1; }
    mkdir -p "$dir"/{private,lock,state,cache,run,home/.smb}
    cat >"$dir/smb.conf" <<EOF
[global]
server role = standalone server
workgroup = KESTRAVA
smb ports = 445
interfaces = 127.0.0.1
bind interfaces only = yes
disable netbios = yes
private dir = $dir/private
lock directory = $dir/lock
state directory = $dir/state
cache directory = $dir/cache
pid directory = $dir/run
ncalrpc dir = $dir/run/ncalrpc
passdb backend = tdbsam:$dir/private/passdb.tdb
log file = $dir/smbd.log
map to guest = Bad User
load printers = no
printing = bsd
printcap name = /dev/null
disable spoolss = yes
[music]
path = $dir/served
read only = no
guest ok = yes
force user = root
EOF
    start_server "$dir/smbd.out" /usr/sbin/smbd --foreground --no-process-group --debug-stdout \
        -s "$dir/smb.conf"
    wait_for 30 "$started" port_accepts 445 ||
        { why_not="smbd did not start on 127.0.0.1:445: $(last_lines "$dir/smbd.out")"; return 1; }
    # smbnetfs and its libsmbclient read their settings from $HOME/.smb; the auth line must not
    # be readable by others.
    printf '[global]\nworkgroup = KESTRAVA\ndisable netbios = yes\n' >"$dir/home/.smb/smb.conf"
    printf 'smb_query_browsers "false"\nauth "guest" ""\n' >"$dir/home/.smb/smbnetfs.conf"
    chmod 600 "$dir/home/.smb/smbnetfs.conf"
    mounts+=("$dir/mnt")
    start_server "$dir/smbnetfs.out" env HOME="$dir/home" smbnetfs -f "$dir/mnt"
    wait_for 20 "$started" is_fuse_mount "$dir/mnt" ||
        { why_not="smbnetfs could not mount: $(last_lines "$dir/smbnetfs.out")"; return 1; }
    # The share is reached on first use; a server that does not answer shows here.
    share="$dir/mnt/127.0.0.1/music"
    for _ in $(seq 50); do
        [ -d "$share" ] && break
        sleep 0.1
    done
    [ -d "$share" ] ||
        { why_not="smbnetfs mounted, but $share cannot be reached: $(last_lines "$dir/smbnetfs.out")"; return 1; }
    served="$dir/served"
}

# Unmounts the kind's share and stops its servers (the trap does the same for what is left).
stop_kind() {
    for mount_point in "${mounts[@]}"; do
        unmount "$mount_point"
    done
    for pid in "${servers[@]}"; do
        stop_server "$pid"
    done
    mounts=()
    servers=()
    [ -z "${port_lock:-}" ] || { exec {port_lock}>&-; port_lock=; }
}

# --- Measures ----------------------------------------------------------------------------------

# Milliseconds the command takes; a failing exit is noted.
time_ms() {  # label command...
    local label="$1" start end status=0
    shift
    start=$(date +%s%N)
    "$@" >/dev/null 2>"$work/stderr" || status=$?
    end=$(date +%s%N)
    [ "$status" -eq 0 ] ||
        echo "$label exited $status: $(head -c 300 "$work/stderr" | tr '\n' ' ')" >>"$work/notes"
    echo $(((end - start) / 1000000))
}

median() {
    sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'
}

names_of() {  # dir
    (cd "$1" && find . | LC_ALL=C sort)
}

# Says whether the undo left the server's tree with exactly the names it had before the run.
check_undo() {  # label before-listing tree
    local label="$1" before="$2" tree="$3" verdict
    if cmp -s "$before" <(names_of "$tree"); then
        verdict="undo exact"
    else
        local differing
        differing=$(diff "$before" <(names_of "$tree") | grep -c '^[<>]' || true)
        verdict="UNDO DIFFERS: $differing names differ from the tree before the run"
    fi
    echo "  $label: $verdict" >&2
    echo "$label: $verdict" >>"$work/notes"
}

# One figure: a fresh tree made on the server's side, the command timed through the share. Each
# tree has a name of its own, so that nothing the share cached of an earlier one is met again.
measure() {  # kind which what
    local kind="$1" which="$2" what="$3"
    local label="$kind $which $what" journal="$work/journal" make=create-tree
    local name
    name="tree-$(date +%s%N)"
    local tree="$served/$name" mounted="$share/$name"
    rm -f "$journal"
    [ "$what" = album ] && make=create-album-tree
    "$work/bare_rename" "$make" "$tree" "$files" "$folders"
    case "$what" in
        serial) time_ms "$label" "$work/bare_rename" plain-rename-tree "$mounted" mp3 ogg wav ;;
        run) time_ms "$label" "${cli[$which]}" -q -r -t audio --journal "$journal" "$mounted" ;;
        album)
            time_ms "$label" "${cli[$which]}" -q -r -t audio --album --journal "$journal" "$mounted"
            ;;
        undo)
            names_of "$tree" >"$work/before"
            "${cli[$which]}" -q -r -t audio --journal "$journal" "$mounted" >/dev/null 2>&1 ||
                echo "$label: the run before the undo exited $?" >>"$work/notes"
            cmp -s "$work/before" <(names_of "$tree") &&
                echo "$label: the run before the undo renamed nothing" >>"$work/notes"
            time_ms "$label" "${cli[$which]}" -q --undo "$journal"
            check_undo "$label" "$work/before" "$tree"
            ;;
    esac
    rm -rf "$tree"
}

# One figure, shown as it comes and kept in $work/figures/KEY.
record() {  # key kind which what
    local key="$1" ms
    shift
    ms=$(measure "$@")
    echo "  $*: $ms ms" >&2
    echo "$ms" >>"$work/figures/$key"
}

ratio() {  # figure serial
    awk -v a="$1" -v b="$2" 'BEGIN { if (b > 0) printf "%.2fx", a / b; else print "-" }'
}

bench_kind() {  # kind
    local kind="$1"
    why_not=
    : >"$work/notes"
    echo "## $kind"
    echo
    if ! "start_$kind"; then
        echo "skipped: $kind: $why_not"
        echo
        stop_kind
        return 0
    fi
    local turns=""
    [ "${#clis[@]}" -eq 1 ] || turns=" (old and new in turn)"
    echo "$files files in $folders folders; median of $repeats runs$turns; milliseconds, and" \
        "against the serial rename loop."
    echo
    local whats=(run)
    [ "$album" = 0 ] || whats+=(album)
    whats+=(undo)
    # Old and new take turns at each figure, so that a busy spell of the machine weighs on both.
    rm -rf "$work/figures"
    mkdir "$work/figures"
    for _ in $(seq "$repeats"); do
        record serial "$kind" new serial
        for what in "${whats[@]}"; do
            for which in "${clis[@]}"; do
                record "$which-$what" "$kind" "$which" "$what"
            done
        done
    done
    declare -A figure=()
    figure[serial]=$(median <"$work/figures/serial")
    for which in "${clis[@]}"; do
        for what in "${whats[@]}"; do
            figure[$which-$what]=$(median <"$work/figures/$which-$what")
        done
    done
    stop_kind
    local header="| $kind |" rule="|---|"
    for which in "${clis[@]}"; do
        header="$header $which (ms) | $which against serial |"
        rule="$rule---|---|"
    done
    echo "$header"
    echo "$rule"
    local row="| serial rename() loop |"
    for _ in "${clis[@]}"; do
        row="$row ${figure[serial]} | 1.00x |"
    done
    echo "$row"
    for what in "${whats[@]}"; do
        row="| $what |"
        [ "$what" = run ] && row="| run with journal |"
        for which in "${clis[@]}"; do
            row="$row ${figure[$which-$what]} | $(ratio "${figure[$which-$what]}" "${figure[serial]}") |"
        done
        echo "$row"
    done
    echo
    if [ -s "$work/notes" ]; then
        # Each note once, with how many of the runs it was met in.
        awk '!($0 in seen) { order[++n] = $0 } { seen[$0]++ }
            END { for (i = 1; i <= n; ++i) printf "- %s (%d of the runs)\n", order[i], seen[order[i]] }' \
            "$work/notes"
        echo
    fi
}

echo "# kestrava-cli over real shares on 127.0.0.1"
echo
for which in "${clis[@]}"; do
    echo "- $which: ${cli[$which]}"
done
echo
if [ "$(id -u)" -ne 0 ] || [ ! -w /dev/fuse ]; then
    echo "skipped: sshfs, smbnetfs: needs root and /dev/fuse (FUSE mounts, servers of its own)"
    exit 0
fi
files="${FILES:-1200}"
folders="${FOLDERS:-60}"
bench_kind sshfs
files="${SMB_FILES:-400}"
folders="${SMB_FOLDERS:-20}"
bench_kind smbnetfs
