// jury keep: a counterexample (the input `jury mutate` prints for a survivor, or any file)
// kept as a fixed test of a problem: validated, written under <problem>/tests/, added to the
// group's list in problem.yaml and pinned in data.sha256 (keep.h). `jury stress --keep GROUP`
// does the same with the shrunk input it finds.
//
// Exit status: 0 kept, 1 the validator refuses the input, 2 a request that cannot be served (an
// unknown group or program, an input kept already, a list written inline), 3 a definition that
// does not load (before, or after the edit: then everything is put back), 4 a tool that fails.
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "base/command.h"
#include "cmd/commands.h"
#include "base/files.h"
#include "stress/keep.h"
#include "base/places.h"

namespace jury {

void add_keep_command(CLI::App& app) {
  struct Options {
    Selection select;
    KeepRequest request;
    std::string input;
  };
  auto o = std::make_shared<Options>();
  auto* cmd = app.add_subcommand("keep", "keep an input as a fixed test of a problem: validated, written to "
                                         "<problem>/tests/<group>_kept_NN.in, added to the group in problem.yaml, "
                                         "pinned in data.sha256");
  o->select.add_options(*cmd);
  cmd->add_option("--group", o->request.group, "the secret group that gets the test")->required();
  cmd->add_option("--input", o->input, "the file holding the input ('-': the standard input)")->required();
  cmd->add_option("--why", o->request.why, "what the test is for, as problem.yaml says it")->required();
  cmd->add_option("--catches", o->request.catches, "a program the test is meant to catch; repeatable")
      ->delimiter(',');
  cmd->callback([o] {
    run_command("keep", [&] {
      try {
        const Places places = o->select.places();
        const auto defs = o->select.definitions(places);
        if (defs.size() != 1) throw UsageError("choose one problem with --problem");
        if (o->input == "-") {
          std::string all;
          for (std::string line; std::getline(std::cin, line);) all += line + "\n";
          o->request.input = all;
        } else {
          require_readable(o->input, "--input");
          o->request.input = read_file(o->input);
        }
        const Kept k = keep_test(defs[0], places, o->request);
        std::cout << defs[0].id << ": kept " << k.file.string() << " as " << k.name << " (one line added to '"
                  << o->request.group << "' in problem.yaml, its hash pinned in data.sha256)\n";
      } catch (const KeepUsage& e) {
        throw UsageError(e.what());
      } catch (const KeepRefused& e) {
        std::cerr << "jury keep: " << e.what() << "\n";
        throw CheckFailed();
      }
    });
  });
}

}  // namespace jury
