/**
 * WhatsApp click-to-chat links for messages to buyers. The number goes in the path in
 * international form without "+"; a Kenyan number written locally ("0712 345 678") has
 * its leading 0 turned into 254, or WhatsApp would look for it in no country at all.
 */

/** Digits only, a leading 0 read as Kenya's 254; "" when there is no digit. */
export function whatsappNumber(phone: string | undefined | null): string {
  const digits = (phone ?? '').replace(/\D/g, '');
  return digits.startsWith('0') ? `254${digits.slice(1)}` : digits;
}

/** wa.me/<number>?text=<message>; without a number WhatsApp asks whom to send it to. */
export function whatsappChatUrl(phone: string | undefined | null, message: string): string {
  const number = whatsappNumber(phone);
  return `https://wa.me/${number}?text=${encodeURIComponent(message)}`;
}
