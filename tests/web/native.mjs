// What the native krovane-inspect says, for the web tests to hold the
// module and the page to: its outputs, and each submitted level's verdict
// as its review's JSON gives it; and what both tests share: that what
// they test was built, and the tally of their checks.
import { spawnSync } from 'node:child_process';
import { existsSync, mkdtempSync, readdirSync, statSync } from 'node:fs';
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

// Each level of the submission's files (in order) and its verdict, from
// krovane-inspect --review --json against the library's paths: [{file,
// level, verdict}]; `options` may give the review's distance and limit.
export function expectedVerdicts(tool, cwd, libraryPaths, submissionPaths, options = {}) {
  const args = ['--review', '--json', ...submissionPaths,
    ...(options.distance !== undefined ? ['--within', String(options.distance)] : []),
    ...(options.limit !== undefined ? ['--limit', String(options.limit)] : []),
    ...libraryPaths.flatMap((path) => ['--against', path])];
  const run = runNative(tool, cwd, args);
  // 0 when every level is new and nothing is warned, 1 otherwise.
  if (run.status !== 0 && run.status !== 1) {
    throw new Error(`krovane-inspect ${args.join(' ')}: ${run.stderr}`);
  }
  return JSON.parse(run.stdout.toString()).levels
    .map(({ file, level, verdict }) => ({ file, level, verdict }));
}

// Ends the test when one of `built` ([what, path] pairs) is missing.
export function requireBuilt(built) {
  for (const [what, path] of built) {
    if (!existsSync(path)) {
      console.error(`${what} is not at ${path}: build it first`);
      process.exit(1);
    }
  }
}

// Checks counted as they pass or fail, each failure printed with its name.
export class Tally {
  passed = 0;
  failed = 0;

  check(name, ok, detail = '') {
    if (ok) {
      ++this.passed;
    } else {
      ++this.failed;
      console.log(`FAIL ${name}${detail ? `: ${detail}` : ''}`);
    }
  }

  // Prints the counts and ends the test, failing when a check failed.
  finish() {
    console.log(`${this.passed} passed, ${this.failed} failed`);
    process.exit(this.failed === 0 ? 0 : 1);
  }
}
