// Reads back tezconv's compressed CSV files (--compress gzip and zstd) with DuckDB, which no one here
// wrote and which picks the codec by the file's ending as a user's query leaves it to, and checks
// that each holds the rows of the plain CSV of the same call's options, every value equal.
//
// Usage: node check_compressed_csv.mjs TEZCONV
import { execFileSync } from 'node:child_process'
import fs from 'node:fs'
import os from 'node:os'
import path from 'node:path'

import { DuckDBInstance } from '@duckdb/node-api'

const [program] = process.argv.slice(2)
const scratch = fs.mkdtempSync(path.join(os.tmpdir(), 'tezconv-csv-'))
let failures = 0

function check(condition, message) {
  if (!condition) {
    failures += 1
    console.error(`FAIL ${message}`)
  }
}

// A log of random counts, and a short one.
let state = 2463534242
function xorshift() {
  state ^= state << 13; state >>>= 0
  state ^= state >>> 17
  state ^= state << 5; state >>>= 0
  return state
}
fs.mkdirSync(path.join(scratch, 'logs'))
const logs = { vemo00_20140302103951: 60000, vemo07_20140302110000: 1000 }
for (const [stem, samples] of Object.entries(logs)) {
  const bytes = Buffer.alloc(samples * 48)
  for (let i = 0; i < samples * 24; i++) bytes.writeUInt16LE(xorshift() % 4096, 2 * i)
  fs.writeFileSync(path.join(scratch, 'logs', `${stem}.txt`), bytes)
}

const shape = ['--partial', '--rate', '2000', '-c', '0-5']
function convert(out, extra) {
  execFileSync(program, ['convert', '-q', ...shape, ...extra, '-o', path.join(scratch, out),
    path.join(scratch, 'logs')])
}
convert('plain', [])
convert('gzip', ['--compress', 'gzip'])
convert('zstd', ['--compress', 'zstd'])

const db = await DuckDBInstance.create(':memory:')
const connection = await db.connect()
async function count(sql) {
  const reader = await connection.runAndReadAll(sql)
  return Number(reader.getRows()[0][0])
}
for (const [stem, samples] of Object.entries(logs)) {
  const plain = path.join(scratch, 'plain', `${stem}.csv`)
  for (const [codec, ending] of [['gzip', '.gz'], ['zstd', '.zst']]) {
    const file = path.join(scratch, codec, `${stem}.csv${ending}`)
    const label = `${codec} ${stem}`
    check(fs.existsSync(file), `${label}: no ${file}`)
    if (!fs.existsSync(file)) continue
    check(await count(`SELECT count(*) FROM read_csv('${file}')`) === samples,
      `${label}: not ${samples} rows`)
    check(await count(`SELECT count(*) FROM (SELECT * FROM read_csv('${file}') EXCEPT ALL ` +
      `SELECT * FROM read_csv('${plain}'))`) === 0, `${label}: rows that the plain CSV lacks`)
    check(await count(`SELECT count(*) FROM (SELECT * FROM read_csv('${plain}') EXCEPT ALL ` +
      `SELECT * FROM read_csv('${file}'))`) === 0, `${label}: rows of the plain CSV missing`)
  }
}

fs.rmSync(scratch, { recursive: true, force: true })
if (failures === 0) console.log('DuckDB reads every compressed CSV as its plain CSV')
process.exit(failures === 0 ? 0 : 1)
