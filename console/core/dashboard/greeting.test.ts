import { describe, expect, it } from 'vitest';
import { greetingFor, narrowName, todayLabel, wideGreeting } from './greeting';

describe('greeting', () => {
  it.each([
    [0, 'Good morning'],
    [11, 'Good morning'],
    [12, 'Good afternoon'],
    [17, 'Good afternoon'],
    [18, 'Good evening'],
    [23, 'Good evening'],
  ])('at %i:00 says %s', (hour, greeting) => {
    expect(greetingFor(hour)).toBe(greeting);
  });

  it('greets the staff member in a staff session, else the seller, else "there"', () => {
    const seller = { first_name: 'Amina', last_name: 'Otieno' };
    expect(wideGreeting(9, seller, null)).toBe('Good morning, Amina');
    expect(wideGreeting(14, seller, { first_name: 'Brian', permissions: [] })).toBe(
      'Good afternoon, Brian',
    );
    expect(wideGreeting(20, null, null)).toBe('Good evening, there');
    expect(narrowName(seller)).toBe('Amina Otieno');
    expect(narrowName({ first_name: ' ' })).toBe('Welcome');
  });

  it('spells out the weekday, month and day', () => {
    expect(todayLabel(new Date(2025, 2, 4, 9))).toBe('Tuesday, March 4');
  });
});
