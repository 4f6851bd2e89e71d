// The part of Papa Parse's interface the import uses. The published typings
// (@types/papaparse) pull Node's types into the whole console's build, which would let
// Node-only names type-check in browser code; this declares only what is called.
declare module 'papaparse' {
  export interface ParseError {
    type: 'Quotes' | 'Delimiter' | 'FieldMismatch';
    code: string;
    message: string;
    /** The row within the slice being parsed, counted from 0. */
    row?: number;
  }

  export interface ParseResult<T> {
    data: T[];
    errors: ParseError[];
  }

  export interface Parser {
    pause(): void;
    resume(): void;
    abort(): void;
  }

  export interface ParseConfig<T> {
    delimiter?: string;
    newline?: string;
    quoteChar?: string;
    skipEmptyLines?: boolean | 'greedy';
    chunkSize?: number;
    chunk?: (results: ParseResult<T>, parser: Parser) => void;
    complete?: (results: ParseResult<T>) => void;
  }

  /** Without `chunk` the whole result is returned; with it, it is handed over in slices. */
  export function parse<T>(input: string, config: ParseConfig<T>): ParseResult<T>;

  const Papa: { parse: typeof parse };
  export default Papa;
}
