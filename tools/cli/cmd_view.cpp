// `zelvane view`: a web server on the loopback address whose page is a composition window and
// an effect-controls panel for one effect instance (see view_server.h). Takes every option of
// `zelvane render`; Ctrl-C or SIGTERM ends the instance and the module, and the command exits 0.
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "cli/command_lines.h"
#include "cli/module_option.h"
#include "cli/open_session.h"
#include "cli/render_options.h"
#include "cli/subcommand.h"
#include "cli/worker_args.h"
#include "session/render_session.h"
#include "session/user_presets.h"
#include "text/quoted.h"
#include "view/view_server.h"
#include "view/view_token.h"

namespace zv::tools {

// The page renders and saves: the render rows but the output file and the progress bar.
const std::vector<BoundOption<ViewCommandLine>> kViewRows =
    RowsOf(SessionRows(ValueOptions(kParamSeeRender), {}),
           {
               Bound(&ViewCommandLine::port, "port", "N",
                     "port on 127.0.0.1 to listen on; 0 picks a free one (default 0)"),
               Bound(&ViewCommandLine::save_dir, "save-dir", "DIR",
                     "directory that \"Save PNG\" writes into (default: the current one)"),
               Bound(&ViewCommandLine::jobs, "jobs", "N",
                     "worker processes for the frames (default: the usable cores)"),
           });

namespace {

const std::vector<OptionRow> kViewOptions = OptionRowsOf(kViewRows);

int RunView(const Subcommand& self, const Options& options) {
    ViewCommandLine line;
    std::string error;
    if (!ReadSessionLine(options, kViewRows, &line, &error)) return UsageError(self, error);
    const RenderOptions& o = line.render;
    const long long port = line.port;
    if (port < 0 || port > 65535) return UsageError(self, "--port takes 0 to 65535");
    ViewSettings settings;
    settings.save_dir = line.save_dir;
    std::error_code ec;
    if (!std::filesystem::is_directory(settings.save_dir, ec)) {
        return UsageError(self, "--save-dir " + Quoted(settings.save_dir) + " is not a directory");
    }
    if (!MakeViewToken(std::getenv(kViewTokenVariable), &settings.token, &error)) {
        return UsageError(self, error);
    }
    settings.render_args = SessionArgs(line);
    settings.render_options = ShellWords(settings.render_args);
    std::string no_presets;
    if (!UserPresetDir(&settings.preset_dir, &no_presets)) {
        std::fprintf(stderr, "zelvane view: %s; \"Save place\" is off\n", no_presets.c_str());
    }
    if (!ReadJobs(line.jobs, UsableCores(), &settings.jobs, &error)) return UsageError(self, error);
    settings.worker_args = settings.render_args;

    // The signals that end the view are taken by sigwait below, in this thread only: every
    // thread made from here on inherits the mask.
    sigset_t stop_signals;
    sigemptyset(&stop_signals);
    sigaddset(&stop_signals, SIGINT);
    sigaddset(&stop_signals, SIGTERM);
    // A shell starts background jobs with SIGINT ignored, and an ignored signal never reaches
    // sigwait: both signals are put back to their default first.
    signal(SIGINT, SIG_DFL);
    signal(SIGTERM, SIG_DFL);
    pthread_sigmask(SIG_BLOCK, &stop_signals, nullptr);
    signal(SIGPIPE, SIG_IGN);  // a page closed mid-answer is the server's business, not fatal

    RenderSession session;
    if (!OpenSessionFromOptions(line, &session, &error)) return Failure(self, error);
    std::vector<std::string> notes;
    if (!session.SetParams(o.params, &error, &notes)) return UsageError(self, "--param " + error);
    PrintNotes(self, notes);

    bool served = true;
    {
        ViewServer server(session, o, settings);
        if (!server.Bind(static_cast<int>(port), &error)) return Failure(self, error);
        // From this thread, which outlives the workers (a worker ends with its starter), before
        // the address is out. They inherit the mask of the stop signals: a Ctrl-C to the
        // terminal's process group ends the view, which ends its workers in order.
        if (!server.StartWorkers(&error)) return Failure(self, error);
        std::printf("http://127.0.0.1:%d/?token=%s\n", server.Port(), settings.token.c_str());
        std::fflush(stdout);
        std::fprintf(stderr, "zelvane view: open the address above; Ctrl-C ends the view\n");
        std::thread serving([&] {
            served = server.Serve();
            if (!served) kill(getpid(), SIGTERM);
        });
        int signal_number = 0;
        sigwait(&stop_signals, &signal_number);
        server.Stop();
        serving.join();
    }
    if (!served) return Failure(self, "the server stopped serving");
    if (!session.Close(&error)) return Failure(self, error);
    if (const std::string left = session.Leftovers(); !left.empty()) {
        return Failure(self, "the module left " + left);
    }
    return 0;
}

constexpr char kViewDetails[] =
    R"(The first line on stdout is the address to open, http://127.0.0.1:PORT/?token=T. The
server listens on 127.0.0.1 only, on a port no other program shares (a port in use is an error),
and answers only requests whose Host header is 127.0.0.1:PORT and that carry the token T: in the
query (?token=T), as Authorization: Bearer T, or in the cookie the page gets when it is opened
at the address. T is new at every start, or the value of ZELVANE_VIEW_TOKEN (16 to 256 of
A-Z a-z 0-9 - . _ ~) when that is set. A request with an Origin header other than
http://127.0.0.1:PORT is refused. Requests are read within caps (docs/view.md). The page and the
JSON API (GET/POST /api/params, POST /api/events, GET /api/frame, GET /api/julia, POST
/api/save, POST /api/zoom, POST /api/history/commit|undo|redo, GET/POST /api/presets, DELETE
/api/presets/NAME, GET /api/animation) are described in docs/view.md. Module, parameter and
instance setup run once at start; every frame is a render command and every mouse or key
action an event command, one command at a time. The undo history is the server's, so a reload
of the page keeps it. "Save place" writes a preset of the user's own into
$XDG_CONFIG_HOME/zelvane/presets (see 'zelvane presets --help'). Ctrl-C or SIGTERM releases
the instance, tears the module down and exits with status 0.
Every option of 'zelvane render' but -o and --quiet applies; see 'zelvane render --help'.
--jobs N renders every frame in bands of rows on N worker processes, started once for the
view's life, each with its own module load; the frames are the same, byte for byte, as with
--jobs 1, which renders them in this process. The default is the number of cores this process
may run on. A frame whose values changed while it was made is dropped when a newer one is
asked for.
)";

}  // namespace

const Subcommand kViewCommand = {
    .name = "view",
    .summary = kViewSummary,
    .usage = "[OPTIONS]",
    .options = kViewOptions.data(),
    .option_count = static_cast<int>(kViewOptions.size()),
    .run = RunView,
    .details = kViewDetails,
};

}  // namespace zv::tools
