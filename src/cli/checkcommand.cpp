#include "cli/command.h"
#include "cli/imagefile.h"
#include "cli/jsonwriter.h"
#include "gemdos/hosttransfer.h"
#include "gemdos/volumecheck.h"

#include <ostream>

namespace {

int run(const CommandLine &line, Console &console)
{
    const auto image = ImageFile::load(line.positionals()[0], partitionNumber(line));
    const std::vector<VolumeProblem> problems = checkVolume(*image);
    if (line.has("--json")) {
        JsonWriter json(console.out);
        json.beginObject().key("clean").boolean(problems.empty()).key("problems").beginArray();
        for (const VolumeProblem &problem : problems)
            json.beginObject()
                .key("kind")
                .string(VolumeProblem::kindName(problem.kind))
                .key("path")
                .string(problem.path)
                .key("description")
                .string(problem.description)
                .endObject();
        json.endArray().endObject();
        console.out << '\n';
    } else {
        for (const VolumeProblem &problem : problems)
            console.out << hosttransfer::visibleName(problem.text()) << '\n';
    }
    return problems.empty() ? kExitSuccess : kExitFailure;
}

} // namespace

Command checkCommand()
{
    return {"check",
            "IMAGE [--json]",
            "Checks the volume without changing it: FAT copies that differ, chains that run\n"
            "into free, reserved or out-of-range clusters, loops, cross-linked and lost\n"
            "clusters, file sizes that do not fit their chains, folders without correct \".\"\n"
            "and \"..\" entries, boot sector values that leave the volume unaddressable.\n"
            "Prints one line per problem; exit status 0 when clean, 1 otherwise.\n"
            "  --json  {clean, problems: [{kind, path, description}]}\n",
            {{"--json", "", false}, kPartitionOption},
            1,
            1,
            run};
}
