#!/usr/bin/env python3
"""Merge key=value lines from stdin into one section of a language file.

usage: scripts/lng-add.py data/english.lng SECTION < lines

Existing keys of the section are replaced in place, new keys are appended to it, and a missing
section is added at the end. The file stays UTF-8; the edit holds a lock so that several people
can add sections at once.
"""
import fcntl, os, sys, tempfile

def main():
    path, section = sys.argv[1], sys.argv[2]
    pairs = []
    for raw in sys.stdin.read().splitlines():
        if not raw.strip() or raw.lstrip().startswith(';'):
            continue
        key, sep, value = raw.partition('=')
        if not sep:
            sys.exit(f"not a key=value line: {raw!r}")
        pairs.append((key.strip(), value))
    with open(path + '.lock', 'w') as lock:
        fcntl.flock(lock, fcntl.LOCK_EX)
        with open(path, encoding='utf-8') as f:
            lines = f.read().splitlines()
        start = end = None
        for i, line in enumerate(lines):
            s = line.strip()
            if s.startswith('[') and s.endswith(']'):
                if start is not None and end is None:
                    end = i
                if s[1:-1].strip().lower() == section.lower() and start is None:
                    start = i
        if start is None:
            if lines and lines[-1].strip():
                lines.append('')
            lines.append(f'[{section}]')
            start, end = len(lines) - 1, len(lines)
        elif end is None:
            end = len(lines)
        body = lines[start + 1:end]
        while body and not body[-1].strip():
            body.pop()
        index = {l.partition('=')[0].strip().lower(): n for n, l in enumerate(body) if '=' in l}
        for key, value in pairs:
            n = index.get(key.lower())
            if n is None:
                index[key.lower()] = len(body)
                body.append(f'{key}={value}')
            else:
                body[n] = f'{key}={value}'
        tail = lines[end:]
        out = lines[:start + 1] + body + ([''] if tail else []) + tail
        fd, tmp = tempfile.mkstemp(dir=os.path.dirname(os.path.abspath(path)))
        with os.fdopen(fd, 'w', encoding='utf-8') as f:
            f.write('\n'.join(out) + '\n')
        os.replace(tmp, path)

if __name__ == '__main__':
    main()
