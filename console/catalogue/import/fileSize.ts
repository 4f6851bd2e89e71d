/** A file's size as the upload area shows it: "812 B", "14.2 KB", "3.1 MB". */
export function fileSizeText(bytes: number): string {
  if (bytes < 1024) return `${bytes} B`;
  if (bytes < 1024 * 1024) return `${(bytes / 1024).toFixed(1)} KB`;
  return `${(bytes / (1024 * 1024)).toFixed(1)} MB`;
}

/** A dropped file is taken when it is named or typed as CSV. */
export function isCsvFile(file: { name: string; type: string }): boolean {
  return file.name.toLowerCase().endsWith('.csv') || file.type === 'text/csv';
}
