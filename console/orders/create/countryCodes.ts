/** The phone number's country codes: East Africa first, then the usual trading partners. */
export interface CountryCode {
  code: string;
  dial: string;
  name: string;
}

export const COUNTRY_CODES: readonly CountryCode[] = [
  { code: 'KE', dial: '+254', name: 'Kenya' },
  { code: 'UG', dial: '+256', name: 'Uganda' },
  { code: 'TZ', dial: '+255', name: 'Tanzania' },
  { code: 'RW', dial: '+250', name: 'Rwanda' },
  { code: 'BI', dial: '+257', name: 'Burundi' },
  { code: 'SS', dial: '+211', name: 'South Sudan' },
  { code: 'ET', dial: '+251', name: 'Ethiopia' },
  { code: 'SO', dial: '+252', name: 'Somalia' },
  { code: 'NG', dial: '+234', name: 'Nigeria' },
  { code: 'ZA', dial: '+27', name: 'South Africa' },
  { code: 'GB', dial: '+44', name: 'United Kingdom' },
  { code: 'US', dial: '+1', name: 'United States' },
  { code: 'AE', dial: '+971', name: 'United Arab Emirates' },
  { code: 'IN', dial: '+91', name: 'India' },
  { code: 'CN', dial: '+86', name: 'China' },
];

/** The countries whose name, dial code or two-letter code holds the search. */
export function searchCountries(search: string): CountryCode[] {
  const text = search.trim().toLowerCase();
  if (text === '') return [...COUNTRY_CODES];
  return COUNTRY_CODES.filter((country) =>
    [country.name, country.dial, country.code].some((part) => part.toLowerCase().includes(text)),
  );
}
