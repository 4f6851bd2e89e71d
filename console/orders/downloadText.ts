/** Offers text as a file download through a temporary link. */
export function downloadText(text: string, fileName: string, mediaType: string): void {
  const url = URL.createObjectURL(new Blob([text], { type: mediaType }));
  const link = document.createElement('a');
  link.href = url;
  link.download = fileName;
  link.hidden = true;
  document.body.append(link);
  try {
    link.click();
  } finally {
    link.remove();
    // The click has handed the blob to the download; the address is no longer needed.
    window.setTimeout(() => {
      URL.revokeObjectURL(url);
    }, 0);
  }
}
