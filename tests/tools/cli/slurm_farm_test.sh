#!/usr/bin/env bash
# The Slurm recipe of docs/farm.md on a real Slurm cluster of one node, started in a temporary
# directory: munged, slurmctld and slurmd with a slurm.conf of their own, on free ports, with
# every file they write under that directory. zoom.sbatch runs as an array of 4 tasks of 2 CPUs
# on a node of 4 (so two tasks wait for a slot); every task must complete and every frame equal
# one --jobs 1 run of the same animation. One task is cancelled while it renders, requeued, and
# finishes with --skip-existing. Then the whole array again, whose tasks find their frames and
# end at once, with zoom-video.sh as a job that waits for it. The daemons are stopped by their
# process ids on the way out, whatever happened.
# Usage: slurm_farm_test.sh ZELVANE DOCS_FARM_MD
#        (exit 77, a skip, where Slurm is not installed or the test is not root; in CI a failure)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
ZELVANE=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
doc=$2
export ZELVANE
. "$here/farm_doc.sh"

# A skip, where Slurm cannot be had; in CI, which installs it with scripts/install-deps.sh, a
# failure, so that a lost install step does not pass as a skip.
skip() {
    if [ -n "${CI:-}" ]; then
        echo "FAIL: $* (CI installs Slurm with scripts/install-deps.sh and runs as root)" >&2
        exit 1
    fi
    echo "skipped: $*"
    exit 77
}
PATH=$PATH:/usr/sbin
for program in munged slurmctld slurmd sbatch scontrol scancel sinfo; do
    command -v "$program" >/dev/null ||
        skip "Slurm is not installed ($program is missing); scripts/install-deps.sh installs it"
done
# slurmd starts each task as the user who submitted it, which takes root.
[ "$(id -u)" -eq 0 ] || skip "the Slurm test starts slurmd, which must run as root"

tasks=4           # array tasks of 2 CPUs each, on a node of 4
frames=48         # 12 per task, 6 rounds of its 2 workers
killed=1          # the task cancelled while it renders
# Heavy frames, so that a task renders long enough to be cancelled midway: the light size where
# the reference of it takes 2 s or more (a sanitizer's build, a busy machine), else the heavy
# one, 14 times the pixels. Even heights, which the video's 4:2:0 chroma needs.
frame_options="--quality high --param oversample_method=2 --param oversample_factor=6"
frame_options="$frame_options --param mandel_escape_limit=3000"
sizes=("--size 64x36 $frame_options" "--size 240x136 $frame_options")
deadline=60       # seconds that any one wait may take before the test gives up

dir=$(mktemp -d "${TMPDIR:-/tmp}/zelvane-slurm.XXXXXX")
chmod 755 "$dir"  # munged wants every directory above its socket open to all
daemons=()        # process ids, in the order they were started
jobs_submitted=()

stop_all() {
    local status=$?
    set +e
    if [ ${#jobs_submitted[@]} -gt 0 ]; then
        scancel "${jobs_submitted[@]}" 2>/dev/null
        # A task's slurmstepd outlives slurmd: wait for every task's step to end first. Each one
        # holds a socket in the spool directory while it runs (NODE_JOB.STEP).
        for ((i = 0; i < 100; i++)); do
            compgen -G "$dir/spool/zvnode_*" >/dev/null || break
            sleep 0.1
        done
    fi
    for ((i = ${#daemons[@]} - 1; i >= 0; i--)); do
        kill "${daemons[i]}" 2>/dev/null
        wait "${daemons[i]}" 2>/dev/null
    done
    # Anything still running from the directory is a fault of the test (or of Slurm's clean-up):
    # said, not hidden. It is left for whoever looks, and the directory with it.
    local left=""
    for f in /proc/[0-9]*/cmdline; do
        case "$( (tr '\0' ' ' <"$f") 2>/dev/null)" in
            *"$dir"*) left="$left ${f#/proc/}" ;;
        esac
    done
    if [ -n "$left" ]; then
        echo "processes left running from $dir:${left//\/cmdline/}" >&2
        status=1
    else
        rm -rf "$dir"
    fi
    exit $status
}
trap stop_all EXIT
trap 'exit 143' TERM INT HUP  # through stop_all too

# Says how long the step took that ends now: where the time goes on a busy machine.
step_start=$(date +%s%N)
step() {
    local now
    now=$(date +%s%N)
    printf '%-44s %6.2f s\n' "$1" "$(((now - step_start) / 1000000))e-3"
    step_start=$now
}

fail() {
    echo "FAIL: $*" >&2
    for id in "${jobs_submitted[@]}"; do
        scontrol -o show job "$id" | grep -oE '^JobId=[0-9]+|ArrayTaskId=[^ ]+|JobState=[^ ]+|Reason=[^ ]+' |
            paste -sd' ' >&2
    done
    for log in "$dir"/log/*; do
        [ -f "$log" ] || continue
        echo "--- ${log#$dir/}" >&2
        tail -n 20 "$log" >&2
    done
    exit 1
}

# A TCP port nothing on this machine uses (in any state, IPv4 or IPv6), from the range above the
# ones daemons are given by the system.
free_port() {
    local port hex
    while :; do
        port=$((20000 + RANDOM % 12000))
        hex=$(printf ':%04X ' "$port")
        grep -qi "$hex" /proc/net/tcp /proc/net/tcp6 2>/dev/null || break
    done
    echo "$port"
}

mkdir -m 755 "$dir/munge"
mkdir "$dir/state" "$dir/spool" "$dir/log" "$dir/ref" "$dir/frames"
head -c 1024 /dev/urandom >"$dir/munge/munge.key"
chmod 600 "$dir/munge/munge.key"
munged --foreground --socket="$dir/munge/munge.socket" --key-file="$dir/munge/munge.key" \
    --pid-file="$dir/munge/munged.pid" --seed-file="$dir/munge/munged.seed" \
    --log-file="$dir/log/munged.log" >>"$dir/log/munged.log" 2>&1 &
daemons+=($!)

ctld_port=$(free_port)
slurmd_port=$(free_port)
while [ "$slurmd_port" = "$ctld_port" ]; do slurmd_port=$(free_port); done
host=$(hostname -s)
cat >"$dir/slurm.conf" <<EOF
ClusterName=zelvane
SlurmctldHost=$host(127.0.0.1)
SlurmctldPort=$ctld_port
SlurmdPort=$slurmd_port
SlurmUser=root
SlurmdUser=root
AuthType=auth/munge
CredType=cred/munge
AuthInfo=socket=$dir/munge/munge.socket
StateSaveLocation=$dir/state
SlurmdSpoolDir=$dir/spool
SlurmctldPidFile=$dir/slurmctld.pid
SlurmdPidFile=$dir/slurmd.pid
SlurmctldLogFile=$dir/log/slurmctld.log
SlurmdLogFile=$dir/log/slurmd.log
PlugStackConfig=$dir/plugstack.conf
ProctrackType=proctrack/linuxproc
TaskPlugin=task/none
JobAcctGatherType=jobacct_gather/none
AccountingStorageType=accounting_storage/none
JobCompType=jobcomp/none
SwitchType=switch/none
MpiDefault=none
MailProg=/bin/true
SchedulerType=sched/builtin
SchedulerParameters=batch_sched_delay=0
SelectType=select/cons_tres
SelectTypeParameters=CR_CPU
SlurmdParameters=config_overrides
ReturnToService=2
KillWait=5
MinJobAge=600
NodeName=zvnode NodeAddr=127.0.0.1 NodeHostname=$host CPUs=4 State=UNKNOWN
PartitionName=farm Nodes=zvnode Default=YES MaxTime=INFINITE State=UP
EOF
: >"$dir/plugstack.conf"
export SLURM_CONF=$dir/slurm.conf

for ((i = 0; i < 100; i++)); do
    [ -S "$dir/munge/munge.socket" ] && break
    sleep 0.1
done
[ -S "$dir/munge/munge.socket" ] || fail "munged did not start"
slurmctld -D -f "$SLURM_CONF" >>"$dir/log/slurmctld.out" 2>&1 &
daemons+=($!)
slurmd -D -f "$SLURM_CONF" -N zvnode >>"$dir/log/slurmd.out" 2>&1 &
daemons+=($!)

# Waits, up to the deadline, until the command succeeds.
wait_for() {
    local what=$1 start=$SECONDS
    shift
    until "$@"; do
        [ $((SECONDS - start)) -lt $deadline ] || fail "$what: still not after $deadline s"
        sleep 0.1
    done
}
node_idle() { [ "$(sinfo -h -n zvnode -o %t 2>/dev/null)" = "idle" ]; }
wait_for "the node up and idle" node_idle
step "cluster up"

# Each task of job $1 as "TASK STATE", one a line (pending tasks not yet split off come as one
# line with their ids as a range, e.g. "2-3").
task_states() {
    scontrol -o show job "$1" 2>/dev/null |
        sed -n 's/.*ArrayTaskId=\([^ ]*\).*JobState=\([A-Z_]*\).*/\1 \2/p'
}
# True when no task of job $1 is to start or running.
all_ended() {
    local states
    states=$(task_states "$1")
    [ -n "$states" ] && ! grep -qE ' (PENDING|CONFIGURING|RUNNING|COMPLETING|REQUEUED|RESIZING|SUSPENDED)$' <<<"$states"
}
state_of() { task_states "$1" | awk -v t="$2" '$1 == t { print $2 }'; }
# The frames of task $1 in $dir/frames.
task_files() {
    local n=0 f
    for ((f = $1; f < frames; f += tasks)); do
        [ -f "$(printf '%s/frames/zoom_%05d.png' "$dir" "$f")" ] && n=$((n + 1))
    done
    echo $n
}

recipe "$doc" zoom.sbatch >"$dir/recipe.sbatch"
recipe "$doc" zoom-video.sh >"$dir/recipe-video.sh"
localised "$dir/recipe-video.sh" "" "$frames" >"$dir/zoom-video.sh"

# The reference: the same script as one task that is the whole run, in this process.
for size in "${sizes[@]}"; do
    localised "$dir/recipe.sbatch" "$size" "$frames" >"$dir/zoom.sbatch"
    rm -f "$dir"/ref/*
    started=$(date +%s%N)
    ZOOM_DIR=$dir/ref SLURM_ARRAY_TASK_ID=0 SLURM_ARRAY_TASK_COUNT=1 SLURM_CPUS_PER_TASK=1 \
        sh "$dir/zoom.sbatch" >"$dir/log/reference.out" 2>&1 || fail "the reference run failed"
    [ $(($(date +%s%N) - started)) -lt 2000000000 ] || break
done
step "the reference, --jobs 1, ${size%% --quality*}"

# The command line overrides the script's #SBATCH lines: the test's array on the test's node.
export ZOOM_DIR=$dir/frames
job=$(cd "$dir" && sbatch --parsable --array=0-$((tasks - 1)) --cpus-per-task=2 \
    --output="$dir/log/zoom-%A_%a.out" zoom.sbatch) || fail "sbatch refused the array"
jobs_submitted+=("$job")

# Task $killed is cancelled as soon as it has written a frame, while it has more to render.
start=$SECONDS
until [ "$(task_files "$killed")" -gt 0 ]; do
    [ $((SECONDS - start)) -lt $deadline ] || fail "task $killed wrote no frame in $deadline s"
    sleep 0.01
done
scancel "${job}_$killed"
wait_for "the array's end" all_ended "$job"
step "the array, task $killed cancelled"
written=$(task_files "$killed")
per_task=$((frames / tasks))
if [ "$(state_of "$job" "$killed")" = COMPLETED ]; then
    # A machine so busy that the task ended before the cancel reached it: its last frames are
    # taken away instead, as if it had been killed there, so that the requeue has them to do.
    echo "note: task $killed ended before it could be cancelled; its last frames removed instead"
    for ((f = killed + tasks * (per_task / 2); f < frames; f += tasks)); do
        rm "$(printf '%s/frames/zoom_%05d.png' "$dir" "$f")"
    done
    written=$(task_files "$killed")
fi
state=$(state_of "$job" "$killed")
[ "$state" = CANCELLED ] || [ "$state" = COMPLETED ] || fail "task $killed: $state"
[ "$written" -lt "$per_task" ] || fail "task $killed wrote all its frames before it was cancelled"
for ((t = 0; t < tasks; t++)); do
    [ "$t" -eq "$killed" ] || [ "$(state_of "$job" "$t")" = COMPLETED ] ||
        fail "task $t: $(state_of "$job" "$t"), not COMPLETED"
done
# Only whole frames: the temporary file of a frame being written went with the task.
if compgen -G "$dir/frames/*.part" >/dev/null; then
    fail "the cancelled task left temporary files: $(ls "$dir/frames" | grep '\.part$' | tr '\n' ' ')"
fi

# The requeued task starts again as the same task of the array. A requeued task waits the
# credential lifetime (120 s) before it may start: the start time brought forward to now.
scontrol requeue "${job}_$killed" || fail "scontrol requeue ${job}_$killed was refused"
scontrol update JobId="${job}_$killed" StartTime=now || fail "the requeued task's start time"
wait_for "the requeued task's end" all_ended "$job"
step "task $killed requeued and done"
[ "$(state_of "$job" "$killed")" = COMPLETED ] ||
    fail "the requeued task $killed: $(state_of "$job" "$killed"), not COMPLETED"
grep -q "^zelvane animate: $written of $per_task frames skipped, their files exist; " \
    "$dir/log/zoom-${job}_$killed.out" ||
    fail "the requeued task did not skip the $written frames it had written: $(cat "$dir/log/zoom-${job}_$killed.out")"

[ "$(ls "$dir/ref" | wc -l)" -eq "$frames" ] || fail "the reference run made no $frames files"
[ "$(ls "$dir/frames" | wc -l)" -eq "$frames" ] ||
    fail "the array made $(ls "$dir/frames" | wc -l) files, not $frames"
for file in "$dir"/ref/*; do
    cmp -s "$file" "$dir/frames/${file##*/}" || fail "${file##*/} differs from the --jobs 1 run's"
done

# The whole array again, as docs/farm.md has it, with the video job waiting for it: the tasks find
# their frames there and end at once, and the video follows. (A dependency on the first array
# would never be satisfied: a task of it was cancelled, and Slurm 22.05 remembers that through
# the requeue.)
again=$(cd "$dir" && sbatch --parsable --array=0-$((tasks - 1)) --cpus-per-task=2 \
    --output="$dir/log/again-%A_%a.out" zoom.sbatch) || fail "sbatch refused the array again"
jobs_submitted+=("$again")
video=$(cd "$dir" && sbatch --parsable --dependency=afterok:"$again" \
    --output="$dir/log/zoom-video.out" zoom-video.sh) || fail "sbatch refused the video job"
jobs_submitted+=("$video")
video_state() { scontrol -o show job "$video" 2>/dev/null | sed -n 's/.*JobState=\([A-Z_]*\).*/\1/p'; }
video_ended() { case $(video_state) in PENDING | CONFIGURING | RUNNING | COMPLETING | "") false ;; esac; }
wait_for "the video job's end" video_ended
step "the array again, and the video"
[ "$(video_state)" = COMPLETED ] || fail "the video job: $(video_state), not COMPLETED"
[ -s "$dir/zoom.mp4" ] || fail "the video job made no zoom.mp4"
for ((t = 0; t < tasks; t++)); do
    [ "$(state_of "$again" "$t")" = COMPLETED ] || fail "again, task $t: $(state_of "$again" "$t")"
    grep -q "^zelvane animate: $per_task of $per_task frames skipped, their files exist; 0 to render" \
        "$dir/log/again-${again}_$t.out" || fail "again, task $t rendered: $(cat "$dir/log/again-${again}_$t.out")"
done
echo "a Slurm array of $tasks slices, one cancelled and requeued: the $frames frames of one run; again, and the video"
