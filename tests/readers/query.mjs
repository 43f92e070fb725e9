// Runs one SQL statement with DuckDB (the readers' npm package, as Debian packages no DuckDB
// program) and prints its rows, a line each with its values between tabs, under a line of the
// column names. Usage: node tests/readers/query.mjs "SELECT ..."
import { DuckDBInstance } from '@duckdb/node-api'

const [sql] = process.argv.slice(2)
if (sql === undefined) {
  console.error('usage: node tests/readers/query.mjs "SQL"')
  process.exit(2)
}
try {
  const instance = await DuckDBInstance.create(':memory:')
  const reader = await (await instance.connect()).runAndReadAll(sql)
  console.log(reader.columnNames().join('\t'))
  for (const row of reader.getRows()) {
    console.log(row.map(value => String(value)).join('\t'))
  }
} catch (error) {
  console.error(`query.mjs: ${error.message}`)
  process.exit(1)
}
