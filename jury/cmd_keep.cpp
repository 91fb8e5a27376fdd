// jury keep: a counterexample (the input `jury mutate` prints for a survivor, or any file)
// kept as a fixed test of a problem: validated, written under <problem>/tests/, added to the
// group's list in problem.yaml and pinned in data.sha256 (keep.h). `jury stress --keep GROUP`
// does the same with the shrunk input it finds.
//
// Exit status: 0 kept, 1 the validator refuses the input or a file cannot be written, 2 for a
// request that cannot be served (an unknown group or program, an input kept already).
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "commands.h"
#include "keep.h"
#include "support.h"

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
    int status = 1;
    try {
      const Places places = o->select.places();
      std::vector<Definition> defs;
      try {
        defs = o->select.definitions(places);
      } catch (...) {
        status = 2;
        throw;
      }
      if (defs.size() != 1) {
        status = 2;
        throw KeepUsage("choose one problem with --problem");
      }
      if (o->input == "-") {
        std::string all;
        for (std::string line; std::getline(std::cin, line);) all += line + "\n";
        o->request.input = all;
      } else {
        o->request.input = read_file(o->input);
      }
      const Kept k = keep_test(defs[0], places, o->request);
      std::cout << defs[0].id << ": kept " << k.file.string() << " as " << k.name << " (one line added to '"
                << o->request.group << "' in problem.yaml, its hash pinned in data.sha256)\n";
    } catch (const KeepUsage& e) {
      std::cerr << "jury keep: " << e.what() << "\n";
      throw CLI::RuntimeError(2);
    } catch (const std::exception& e) {
      std::cerr << "jury keep: " << e.what() << "\n";
      throw CLI::RuntimeError(status);
    }
  });
}

}  // namespace jury
