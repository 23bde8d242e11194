// What the native krovane-inspect says, for the web tests to hold the
// module and the page to: its outputs, and each submitted level's verdict
// worked out from its JSON and its listing, apart from the module's own
// reading of the near search (src/web/near_verdicts.h states the rule).
import { spawnSync } from 'node:child_process';
import { mkdtempSync, readdirSync, statSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, relative, sep } from 'node:path';

// krovane-inspect ARGS in `cwd`: {stdout (bytes), stderr, status}.
export function runNative(tool, cwd, args) {
  const run = spawnSync(tool, args, { cwd, maxBuffer: 1 << 30 });
  if (run.error) throw run.error;
  return { stdout: run.stdout, stderr: run.stderr.toString(), status: run.status };
}

// A scratch folder of the test's own.
export function scratch(what) {
  return mkdtempSync(join(tmpdir(), `krovane-web-${what}-`));
}

// Every file below `folder`, as {name, path}: name is its path from `base`
// with '/' between folders, in byte order.
export function filesBelow(base, folder) {
  const out = [];
  const walk = (dir) => {
    for (const name of readdirSync(dir)) {
      const path = join(dir, name);
      if (statSync(path).isDirectory()) walk(path);
      else out.push({ name: relative(base, path).split(sep).join('/'), path });
    }
  };
  walk(folder);
  return out.sort((a, b) => (a.name < b.name ? -1 : a.name > b.name ? 1 : 0));
}

function nativeJson(tool, cwd, args) {
  const run = runNative(tool, cwd, args);
  if (run.status !== 0) throw new Error(`krovane-inspect ${args.join(' ')}: ${run.stderr}`);
  return JSON.parse(run.stdout.toString());
}

// The verdict of every level of the submission's files (in order) against
// the library's paths, by the rule that the page states: a copy when
// --groups puts it with a level before it (a library level, or an earlier
// one of its own file), a variant when --similar N --against pairs it with
// a puzzle holding such a level, invalid when the listing gives it no
// canonical form, new otherwise.
export function expectedVerdicts(tool, cwd, libraryPaths, submissionPaths, distance = 4) {
  const submitted = new Set(submissionPaths);
  const before = (other, level) => !submitted.has(other.path) ||
    (other.path === level.path && other.level < level.level);
  const key = (level) => `${level.path}\n${level.level}`;
  const verdicts = new Map();
  const listing = runNative(tool, cwd, submissionPaths);
  for (const line of listing.stdout.toString().split('\n').filter(Boolean)) {
    // PATH LEVEL FIRST LAST, then PLAYER WIDTH HEIGHT and, for a level with
    // a canonical form, five fields more, the key last (empty without one).
    const path = submissionPaths.filter((p) => line.startsWith(`${p} `))
      .sort((a, b) => b.length - a.length)[0];
    const fields = line.slice(path.length + 1).split(' ');
    const level = Number(fields[0]);
    const formed = fields.length === 11 && fields[10] !== '';
    verdicts.set(key({ path, level }), { file: path, level, verdict: formed ? 'new' : 'invalid' });
  }
  const mark = (level, verdict) => {
    const entry = verdicts.get(key(level));
    if (entry && (entry.verdict === 'new' || (verdict === 'copy' && entry.verdict === 'variant'))) {
      entry.verdict = verdict;
    }
  };
  const groups = nativeJson(tool, cwd, ['--groups', '--json', ...libraryPaths, ...submissionPaths]);
  for (const group of groups.groups) {
    for (const member of group.members.filter((m) => submitted.has(m.path))) {
      if (group.members.some((other) => other !== member && before(other, member))) {
        mark(member, 'copy');
      }
    }
  }
  const against = libraryPaths.flatMap((path) => ['--against', path]);
  const similar = nativeJson(tool, cwd,
    ['--similar', String(distance), '--json', ...against, ...submissionPaths]);
  for (const pair of similar.pairs) {
    for (const [side, other] of [[pair.first, pair.second], [pair.second, pair.first]]) {
      for (const member of side.filter((m) => submitted.has(m.path))) {
        if (other.some((level) => before(level, member))) mark(member, 'variant');
      }
    }
  }
  return [...verdicts.values()];
}
